// Completion status values of the kernel-object layer: the 32-bit codes the control programs see.
#pragma once

#include <cstdint>

namespace kern {

using Status = std::uint32_t;

// These are the Windows NTSTATUS values, so a program that compares against the numeric codes
// depends on them staying unchanged.
inline constexpr Status kStatusSuccess = 0x00000000;
inline constexpr Status kStatusNotImplemented = 0xC0000002;
inline constexpr Status kStatusInvalidHandle = 0xC0000008;
inline constexpr Status kStatusInvalidParameter = 0xC000000D;
inline constexpr Status kStatusNoSuchDevice = 0xC000000E;
inline constexpr Status kStatusAccessDenied = 0xC0000022;
inline constexpr Status kStatusObjectNameNotFound = 0xC0000034;
inline constexpr Status kStatusObjectNameCollision = 0xC0000035;
inline constexpr Status kStatusSharingViolation = 0xC0000043;
inline constexpr Status kStatusInsufficientResources = 0xC000009A;
inline constexpr Status kStatusDeviceNotReady = 0xC00000A3;
inline constexpr Status kStatusIoDeviceError = 0xC0000185;

// Only the top bit decides: 0xC0000043 has it set and fails, while 0 passes. A nonzero code below
// 0x80000000 would also count as success.
inline constexpr bool IsSuccess(Status s) { return (s & 0x80000000u) == 0; }

}  // namespace kern
