/*
 * Turns a numeric stop code into the message for it. The code is used directly as the index into a
 * constant table, so an entry's position is its meaning. Codes without a text of their own and
 * codes outside the table all give the same fallback message, so a caller cannot tell these cases
 * apart from the result.
 */
#include "core/base/StopCodes.h"

#include <array>
#include <string_view>

namespace {

// Shared by the gaps in the table and the range check in StopReasonText, so both read the same.
constexpr std::string_view kUnknown = "Unknown Error!";

// Entries are found by position alone, counting from 0: code 4 takes the fifth one, "Software
// Limit hit". A new text therefore goes at the end or in place of a kUnknown, never in between.
// Neighbouring literals without a comma join into one entry, as for 29, 46 and 52, so a forgotten
// comma would shift all later codes by one. Too many entries do not compile, but too few do: the
// rest would be empty texts. Raise kHighestStopCode and add the entry together.
constexpr std::array<std::string_view, kHighestStopCode + 1> kTexts = {
    kUnknown,                                               // 0: shown as 10
    "Normal Program Stop",                                  // 1
    "Operator Requested Stop",                              // 2
    "Hardware Emergency Stop hit",                          // 3
    "Software Limit hit",                                   // 4
    "Hardware Limit hit",                                   // 5
    "Positive Limit Hit",                                   // 6
    "Negative Limit Hit",                                   // 7
    "Following Error on one or more axes.",                 // 8
    "Drive Overheat Error",                                 // 9
    kUnknown,                                               // 10
    kUnknown,                                               // 11: the controller's own text, when it has one
    "Error chaining to file",                               // 12
    "Error Parsing for sub-programs",                       // 13
    "Invalid Sub-Program Value",                            // 14
    "M99P?? must return to MAIN program",                   // 15
    "GOTO Destination Not Found",                           // 16
    "Duplicate Sub-Program Value",                          // 17
    "Too Many Sub-Programs",                                // 18
    "Sub-Program Max Depth Exceeded",                       // 19
    "Sub-Program Not Found",                                // 20
    "Error! Sub-Programs are not enabled!",                 // 21
    "Communications Error!",                                // 22
    "Error - Shield Open",                                  // 23
    kUnknown,                                               // 24
    "Warning: 4th axis is ignored in verify and 3-axis modes",  // 25
    "LASER has failed (LASER-OK has gone LOW).",            // 26
    kUnknown,                                               // 27
    kUnknown,                                               // 28: the failing block's own message
    "Error: Probe triggered before motion started.\n\nCheck your program and make sure the probe is connected "
    "and functioning properly.",                            // 29
    "M22 Command Format Error",                             // 30
    "Error opening file for M22",                           // 31
    kUnknown,                                               // 32: no text of its own
    "Tool In Position sensor not activated.",               // 33
    "Spindle Sensor indicates it is empty,~but there should be a tool in it.",   // 34
    "Spindle Sensor indicates it is not empty,~but it should be.",               // 35
    "Warning Generated an Emergency Stop\n(Use 'Run Preferences' to treat as warning)",  // 36
    "Invalid COM Port specified.",                          // 37
    "Unable to open specified COM Port",                    // 38
    "Chaining filename from COM Port is too long",          // 39
    "Encoder Error Detected!\nIf this problem persists, consult your manual or contact Technical Support.",  // 40
    "Machine shutdown has started\nPress the Machine's On switch to prevent the machine from shutting down.",  // 41
    "Machine has been shutdown.\nTurn the machine on to operate it.",           // 42
    "Spindle operated in Overload Range for too long.",     // 43
    "Servo Amp Failure detected",                           // 44
    "Error locking the door.\nThe door must be locked to start, or to continue, from a pause.",  // 45
    "Error: Probe did not capture a position.\nVerify that your probe is functioning properly\nand that your "
    "program is plunging far enough.",                      // 46
    "Error: You must shut off the spindle before opening the door.",            // 47
    "Error: You cannot turn the spindle on when the door is open.",             // 48
    "Error: Air Lost while Air Vise clamped.\n\nIf you are not using the Air Vise, unclamp it before running.",  // 49
    "Critical Error: Voltage low on Controller card.",      // 50
    "Unknown Error reported on one or more axes.",          // 51
    "Error: Air Pressure was lost while the spindle was on.\nAir Pressure is required to operate the spindle's "
    "Air Curtain.",                                         // 52
    "Operator Requested Stop.\nAn Impact has occured.",     // 53
    "Operator Requested Stop.\nThe Vise must be closed.",   // 54
    "Operator Requested Stop.\nThe Chuck must be closed.",  // 55
};

}  // namespace

// Returns the table text as it stands, including its line breaks and the "~" in 34 and 35. For 11
// and 28 that is the fallback, as the more specific messages named beside them are not looked up
// here.
std::string StopReasonText(int code)
{
    // Has to come before the cast below: -1 would become a huge index, and operator[] does not
    // check its range.
    if (code < 0 || code > kHighestStopCode) return std::string(kUnknown);
    // The views point at string literals, which live as long as the program; the caller gets a
    // copy of its own to change or keep.
    return std::string(kTexts[static_cast<size_t>(code)]);
}
