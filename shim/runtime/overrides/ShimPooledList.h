/*
 * Links pointers in the order of appending, through nodes cut from chunks that form a chain of
 * their own. Iteration follows the nodes from the head, while destruction follows the chunks back
 * from the newest. A node never moves once handed out, so iterators stay valid while the list
 * grows.
 */
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <utility>

namespace ZyvShim
{

// A list of pointers that only grows, and whose nodes come 32 to an allocation. It does not own the values.
template <typename T>
class ShimPooledList
{
    struct Node
    {
        T* value = nullptr;
        Node* next = nullptr;
    };

public:
    class Iterator
    {
    public:
        explicit Iterator(const Node* node) : m_node(node) {}

        T& operator*() const { return *m_node->value; }
        void operator++() { m_node = m_node->next; }
        bool operator==(const Iterator&) const = default;

    private:
        const Node* m_node;
    };

    ShimPooledList() = default;
    ShimPooledList(const ShimPooledList&) = delete;
    ShimPooledList& operator=(const ShimPooledList&) = delete;

    ~ShimPooledList()
    {
        while (m_newestChunk != nullptr)
            delete std::exchange(m_newestChunk, m_newestChunk->previous);
    }

    // False when no node can be allocated.
    [[nodiscard]] bool Append(T* value)
    {
        // Taken before any link changes, so a failed allocation leaves the list as it was.
        Node* const node = TakeNode();
        if (node == nullptr)
            return false;
        node->value = value;
        (m_tail != nullptr ? m_tail->next : m_head) = node;
        m_tail = node;
        return true;
    }

    Iterator begin() const { return Iterator(m_head); }
    // An empty list has a null head, so its begin equals its end.
    Iterator end() const { return Iterator(nullptr); }

private:
    static constexpr uint32_t kNodesPerChunk = 32;

    struct Chunk
    {
        Chunk* previous = nullptr;
        uint32_t freeCount = kNodesPerChunk;
        std::array<Node, kNodesPerChunk> nodes = {};
    };

    Node* TakeNode()
    {
        if (m_newestChunk == nullptr || m_newestChunk->freeCount == 0)
        {
            auto* const chunk = new (std::nothrow) Chunk{.previous = m_newestChunk};
            if (chunk == nullptr)
                return nullptr;
            m_newestChunk = chunk;
        }
        // Nodes go out from the back: a fresh chunk gives index 31 first and index 0 last. That
        // leaves freeCount at 0, and the next call allocates.
        return &m_newestChunk->nodes[--m_newestChunk->freeCount];
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Chunk* m_newestChunk = nullptr;  // the only one that can have free nodes
};

}  // namespace ZyvShim
