#pragma once
// Stop codes: the one-byte reason a run ends, kept in the machine context, and their texts. Codes above 55 (and
// the codes without a text of their own) read "Unknown Error!"; in the texts "~" stands for a line break.

#include <cstdint>
#include <string>

enum StopCode : uint8_t {
    kStopNone = 0,
    kStopNormal = 1,             // "Normal Program Stop"
    kStopOperator = 2,           // "Operator Requested Stop"
    kStopSoftwareLimit = 4,      // "Software Limit hit"
    kStopUnknown = 10,           // "Unknown Error!"
    kStopControllerText = 11,    // the controller's own text
    kStopBlockError = 28,        // the failing block's own message
    kStopRunLogFormat = 30,      // "M22 Command Format Error"
    kStopRunLogOpen = 31,        // "Error opening file for M22"
    kStopMessageWarning = 36,
};

inline constexpr int kHighestStopCode = 55;

// The text of a code. 0 (no reason) is shown as 10, and so are codes above 55.
std::string StopReasonText(int code);
