#pragma once
// The failure of a tool-library call, as the lathe programs' client wrappers raise it: the library's result
// code and the identity of the interface it failed on.

#include <cstdint>
#include <stdexcept>
#include <string>

inline constexpr const char* kToolLibraryInterfaceId = "{F3384276-D68A-11D0-A572-0000C0DB62DA}";
inline constexpr const char* kToolInterfaceId = "{F3384274-D68A-11D0-A572-0000C0DB62DA}";

class ToolLibraryError : public std::runtime_error {
public:
    ToolLibraryError(std::int32_t result, const char* interfaceId);
    std::int32_t Result() const { return result_; }
    const char* InterfaceId() const { return interfaceId_; }

private:
    std::int32_t result_;
    const char* interfaceId_;
};
