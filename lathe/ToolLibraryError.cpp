/*
 * Builds the exception's message from a result code and an interface id.
 */
#include "lathe/ToolLibraryError.h"

#include <cstdio>

namespace {

std::string ErrorText(std::int32_t result, const char* interfaceId)
{
    char text[96];
    std::snprintf(text, sizeof text, "tool library call failed: 0x%08x on %s", static_cast<unsigned>(result),
                  interfaceId);
    return text;
}

}  // namespace

// The id is kept as a bare pointer, so its text must outlive the exception.
ToolLibraryError::ToolLibraryError(std::int32_t result, const char* interfaceId)
    : std::runtime_error(ErrorText(result, interfaceId)), result_(result), interfaceId_(interfaceId)
{
}
