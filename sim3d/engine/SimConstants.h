#pragma once
// Numbers shared by the 3D control and its hosts: operating modes, copy-data tags, notifications to
// the host window, the window message numbers that the host forwards (mouse, scroll, keys), and the
// message-box levels of the engine.
#include <cstdint>

namespace sim3d {

// A window of the windowing layer (render windows, host windows, extra views); 0 is none.
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

// Operating modes (one process-wide value).
enum : int {
    kModeCimSetup = 1,
    kModeCellSetup = 2,
    kModeCimSimulation = 3,
    kModeCellSimulation = 4,
    kModeProcessControl = 5,
};

// Copy-data tags: raw serial bytes, host command, reply to the host.
enum : int {
    kCopyDataSerialBytes = 1,
    kCopyDataSimCommand = 0x8064,
    kCopyDataSimReply = 0x8065,
};

// Notifications to the host window.
enum : std::uint32_t {
    kWmSimObjectCreated = 0x8000,
    kWmSimObjectDeleted = 0x8001,  // sent, with the deleted object's name
    kWmSimConveyorCreated = 0x8002,
    kWmSimObjectPicked = 0x8003,
    kWmSimObjectTaken = 0x8004,
};

// Window messages the render window and On3DMouseMessage take by number.
enum : std::uint32_t {
    kWmCopyData = 0x004A,
    kWmKeyDown = 0x0100,
    kWmTimer = 0x0113,
    kWmVScroll = 0x0115,
    kWmMouseFirst = 0x0200,
    kWmMouseMove = 0x0200,
    kWmLButtonDown = 0x0201,
    kWmLButtonUp = 0x0202,
    kWmLButtonDblClk = 0x0203,
    kWmRButtonDown = 0x0204,
    kWmRButtonUp = 0x0205,
    kWmMouseLast = 0x020E,
};

// Key flags of mouse messages, and keys.
enum : int {
    kMkShift = 0x0004,
    kMkControl = 0x0008,
    kVkEscape = 0x1B,
};

// Vertical scroll codes.
enum : int {
    kSbLineUp = 0,
    kSbLineDown = 1,
    kSbPageUp = 2,
    kSbPageDown = 3,
    kSbThumbPosition = 4,
    kSbThumbTrack = 5,
};

// The timer of a render window and its period.
inline constexpr int kSimTimerId = 3;
inline constexpr int kSimTickMs = 55;

// Levels of the engine's message boxes (ShowEngineMessage).
enum : int {
    kLevelInformation = 1,
    kLevelWarning = 2,
    kLevelInternalError = 3,
    kLevelError = 4,
    kLevelFatal = 5,
};

// The caption of the engine's message boxes.
inline constexpr const char* kEngineCaption = "Wy3DSim";

// Start option that makes the resource search look at the start file's "Loading" section first.
inline constexpr int kStartOptionLoadingSection = 1001;

// Next-click modes of a view.
enum : int {
    kClickNone = 0,
    kClickCreate = 1,
    kClickConveyor = 2,
    kClickDelete = 3,
    kClickRedirectCamera = 4,
    kClickFollowMe = 5,
    kClickSendRobotFirst = 6,
    kClickSendRobotLast = 8,
    kClickLeftHand = 9,
    kClickRightHand = 10,
    kClickSendToolFirst = 11,
    kClickSendToolLast = 12,
};

}  // namespace sim3d
