#pragma once
// Engine error codes: every interpreter and run-engine routine returns 0 or one of these.
//
//   1 .. 25        block errors, raised while blocks are planned or executed
//   26 .. 28       block errors that only the lathe build registers (RegisterBlockErrorString)
//   1024 .. 1057   NC-language errors, raised while a line is parsed or executed
//   1536 .. 2046   warnings of a group handler (the value is still recorded)
//   2048           a group handler did all that is needed (nothing recorded, result 0)
//   2049           a code hook did all it must for the line
//
// Texts live in the string table under their string numbers, so a resource library can replace them.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

enum EngineError : int {
    ErrNone = 0,

    // Block errors.
    ErrUnknown = 1,                // "Unknown Error!"
    ErrOpenFile = 2,               // "Unable to open file"
    ErrParseBufferEmpty = 3,
    ErrInterpretBufferEmpty = 4,
    ErrPendingBufferEmpty = 5,
    ErrBadArc = 6,                 // "Bad Arc!  Unable to continue."
    ErrCompBufferEmpty = 7,
    ErrBlockOutOfMemory = 8,       // same text as ErrOutOfMemory
    ErrCycleNeedsR = 9,
    ErrCycleNeedsZ = 10,
    ErrMixG45WithComp = 11,
    ErrInvalidT = 12,
    ErrRefPointCheck = 13,
    ErrNoIntersection = 14,
    ErrNoIntersection2 = 15,       // same text as 14
    ErrCompStartOnArc = 16,
    ErrNeedP = 17,
    ErrNeedQ = 18,
    ErrQTooSmall = 19,
    ErrNeedR = 20,
    ErrNeedZ = 21,
    ErrNotInVerifyOr3Axis = 22,
    ErrNeedPartRadius = 23,
    ErrOvercut = 24,               // text only: shown as the overcut message, never returned
    ErrSoftLimits = 25,

    // Added by the lathe build (texts registered by it).
    ErrArcCycleRadii = 26,
    ErrArcCycleQuadrant = 27,
    ErrTaperTooLarge = 28,

    // NC-language errors.
    ErrOutOfMemory = 1024,
    ErrOpenCodeFile = 1025,
    ErrInvalidCodeFile = 1026,
    ErrUnknownCode = 1027,
    ErrUnknownAddress = 1028,
    ErrUnknownGroup = 1029,
    ErrMissingNumbers = 1030,
    ErrSkipInComp = 1031,
    ErrINotValid = 1032,
    ErrJNotValid = 1033,
    ErrKNotValid = 1034,
    ErrInvalidFeed = 1035,
    ErrArcResolution = 1036,
    ErrNoSubprogram = 1037,
    ErrM22Format = 1038,
    ErrSecondaryRefPt = 1039,      // has a text; nothing raises it
    ErrToolOffsetNeedsH = 1040,
    ErrCornerNeedsVector = 1041,
    ErrCompNeedsD = 1042,
    ErrScaleTooSmall = 1043,
    ErrRadiusTooSmall = 1044,
    ErrArcEndpointsEqual = 1045,
    ErrRefPointNotSet = 1046,
    ErrDigitizeNeedsZ = 1047,
    ErrArcInComp = 1048,           // has a text; nothing raises it
    ErrPlaneChangeInComp = 1049,
    ErrG39NotInComp = 1050,
    ErrMacroDepth = 1051,
    ErrInvalidMessage = 1052,
    ErrG10NeedsL = 1053,
    ErrSetDataCommand = 1054,
    ErrM6NeedsT = 1055,
    ErrPlaySoundFormat = 1056,
    ErrToolHeightsNotZero = 1057,
    ErrNulInLine = 1058,           // a program line holds a NUL byte

    WarningFirst = 1536,
    WarningLast = 2046,
    GroupHandled = 2048,
    HookDone = 2049,
};

constexpr int kFirstNcError = 1024;
constexpr int kLastNcError = 1058;
constexpr int kLastBlockError = 25;      // the mill's table: entries 0 .. 25
constexpr int kMaxBlockErrorSlots = 64;  // room for codes that a build adds (the lathe's 26 .. 28)

constexpr bool IsEngineWarning(int code) { return code >= WarningFirst && code <= WarningLast; }

// String number of an error's text: 0 when the code has none (0, unlisted codes).
int ErrorStringId(int code);

// Adds (or replaces) the string number of a block error below 1024 that the shared table lacks; the lathe
// build registers 26 .. 28 at start-up. The default text serves until a string table supplies that number.
// False for codes outside 1 .. kMaxBlockErrorSlots - 1 or a string number <= 0.
bool RegisterBlockErrorString(int code, int stringId, std::string_view defaultText = {});

// The text of an engine error code: "" for 0, "Unknown Error!" for a code without a text.
std::string InterpErrorText(int code);
// The same, copied into a caller's buffer (always terminated, cut when too long); returns the buffer.
char* InterpErrorText(int code, std::span<char> buffer);
