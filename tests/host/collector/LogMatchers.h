#pragma once

#include "tests/host/scope/LogRecorder.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

// For a LogRecorder's lines.
inline auto HasMessage(const std::string& message)
{
    return testing::Contains(testing::EndsWith(": " + message));
}

}  // namespace ZyvTest
