// The elements of a trace's results. Results.h has the containers that own what these point to.
//
// Every start and end is wall-clock time in microseconds.
#pragma once

#include <cstdint>

// ---- Rendering stages ----

enum zyvpSurfaceStageType : uint32_t
{
    kZyvpStageNone = 0,
    kZyvpStageBinning = 1,
    kZyvpStageGmemLoadColor = 2,
    kZyvpStageRender = 3,
    kZyvpStageGmemStoreColor = 4,
    kZyvpStageBlit = 5,
    kZyvpStageInternalA = 6,
    kZyvpStagePreempt = 7,
    kZyvpStageInternalB = 8,
    kZyvpStageGmemLoadDepthStencil = 9,
    kZyvpStageGmemStoreDepthStencil = 10,
    kZyvpStageAsyncCompute = 11,
    kZyvpStageQueue = 12,
    kZyvpStageRenderClear = 13,
    kZyvpStageWorkload = 14,
    kZyvpStageDispatch = 15,
    kZyvpStageGmemLoadInput = 16,
};

enum zyvpSurfaceRenderMode : uint32_t
{
    kZyvpRenderModeDirect = 0,
    kZyvpRenderModeHwVizBinning = 1,
    kZyvpRenderModeSwBinning = 2,
};

// Why a command buffer was flushed (0 to kZyvpCmdBufferFlushUnknown), or that one begins.
// ZyvProfilerAPI::GetCommandBufferFlagName knows every reason.
enum zyvpSurfaceCmdBufferFlag : uint32_t
{
    kZyvpCmdBufferFlushApi = 0,
    kZyvpCmdBufferFlushSwap = 1,
    kZyvpCmdBufferFlushUnknown = 28,
    kZyvpCmdBufferBegin = 0x10000,
};

// The bits of a surface's attachment attributes.
enum zyvpAttachmentAttribute : uint32_t
{
    kZyvpAttachmentTiled = 1U << 0,
    kZyvpAttachmentCompressed = 1U << 1,
};

// The values of a context's type.
enum zyvpContextType : uint32_t
{
    kZyvpContextGL = 1,
    kZyvpContextVulkan = 2,  // its surface ids are render-target handles
};

// The submission in which a stage ran. Only APIs with explicit queues have one.
struct zyvpStageSubmission
{
    uint32_t submissionID;
    uint64_t commandBufferHandle;
};

// The submission in which a surface was rendered. Only APIs with explicit queues have one.
struct zyvpSurfaceSubmission
{
    uint32_t submissionID;
    uint64_t commandBufferHandle;
    uint64_t renderPassHandle;
};

// A span of one kind of GPU work.
struct zyvpSurfaceStage
{
    int64_t start;
    int64_t end;
    zyvpSurfaceStageType type;
    zyvpStageSubmission* submission;  // null for GL
};

// One render pass.
struct zyvpRenderingStagesSurface
{
    int64_t start;
    int64_t end;
    uint64_t surfaceID;
    uint32_t width;
    uint32_t height;
    uint32_t colorBPP;
    uint32_t depthBPP;
    uint32_t stencilBPP;
    uint32_t msaaSamples;
    uint32_t renderTargets;
    uint32_t binCount;
    uint32_t binWidth;
    uint32_t binHeight;
    zyvpSurfaceRenderMode renderMode;
    uint32_t colorAttachmentAttributes;  // zyvpAttachmentAttribute bits, like the next two
    uint32_t depthAttachmentAttributes;
    uint32_t stencilAttachmentAttributes;
    bool newFrame;  // this is the first surface of a frame
    zyvpSurfaceCmdBufferFlag* flags;
    uint64_t flagCount;
    zyvpSurfaceStage* stages;
    uint64_t stageCount;
    zyvpSurfaceSubmission* submission;  // null for GL
};

// One call that submits command buffers to a queue.
struct zyvpQueueSubmission
{
    uint32_t submissionID;
    uint32_t threadID;
    uint64_t queueHandle;
    uint64_t* commandBufferHandles;
    uint32_t commandBufferCount;
    int64_t start;
    int64_t end;
};

// A context's queue submissions, and its stages that belong to no surface.
struct zyvpQueueSubmissionBlock
{
    zyvpQueueSubmission* submissions;
    uint64_t submissionCount;
    zyvpSurfaceStage* stages;
    uint64_t stageCount;
};

struct zyvpRenderingStagesContext
{
    int pid;
    uint64_t contextID;    // the EGL context's handle
    uint32_t contextType;  // a zyvpContextType
    zyvpRenderingStagesSurface* surfaces;
    uint64_t surfaceCount;
    zyvpQueueSubmissionBlock* queueSubmissions;  // null for GL
};

// ---- Drawcalls ----

// A metric that a drawcall trace can be asked for.
struct zyvpDrawcallMetricProperties
{
    uint32_t id;
    const char* name;
    const char* description;
};

// A draw, clear or dispatch.
struct zyvpDrawcall
{
    double* metricValues;  // one for each metric that was measured; null when there is none
    uint64_t drawID;       // counts from 1 in each frame
};

struct zyvpCommandBuffer
{
    uint64_t handle;        // 0 for GL
    uint64_t submissionID;  // 0 for GL
    zyvpDrawcall* drawcalls;
    uint64_t drawcallCount;
};

struct zyvpFrame
{
    zyvpCommandBuffer* commandBuffers;
    uint64_t commandBufferCount;  // 1 for GL
};

struct zyvpDrawcallContext
{
    int pid;
    uint64_t contextID;  // the EGL context's handle
    zyvpFrame* frames;
    uint64_t frameCount;
};
