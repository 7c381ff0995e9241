#pragma once
// CDlgGoto: "Go To Position" moves the machine to a typed position in program coordinates, at the typed
// feed ("&GO") or at rapid ("Go &Rapid"). The feed is remembered ("Settings"/"GotoFeed").
//
// The move is one NC line run as a list of lines (GotoLine), written so that it means the same whatever
// the last program left behind:
//   - "G90" first: absolute coordinates, even after a program that ended in G91;
//   - "G20" or "G21": the unit in force (the machine's, as the fields show it), and every length of the line
//     written in that unit, so a program that ended in the other unit changes nothing;
//   - "G1" with the feed ("F", in the unit in force per minute) or "G0" for the rapid;
//   - one word per axis of the machine, X Y Z and A: the program position typed in the fields (machine
//     target less the active offset, which the interpreter adds back from the same offsets), the rotary
//     axis in its own units; numbers with six decimals at most, trailing zeros dropped.
// For example "G90 G20 G1 X1.5 Y-0.25 Z0 F10" or "G90 G21 G0 X38.1 Y-6.35 Z0".

#include <string>

#include "dialogs/setup/CDlgSetValue.h"

class CDlgGoto final : public CDlgSetValue {
    Q_OBJECT
public:
    static constexpr int kRapidButton = 1159;

    CDlgGoto(MachineContext* context, QWidget* parent = nullptr);

    double feed = 10;      // inches per minute
    bool rapid = false;    // ended with "Go &Rapid"

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

    // Fields: the point given (machine coordinates) or the machine position, less the active offset. On
    // "&GO" or "Go &Rapid" the feed is kept and the machine moves there (GotoLine through the line-list run);
    // 1 when the move started, 0 on Cancel or when it could not start.
    static int RunDialog(MachineContext* context, const double* point = nullptr, QWidget* parent = nullptr);
};

// The NC line of a Go To (see above): the program position per axis, the feed in inches per minute.
std::string GotoLine(const MachineContext& context, const double position[4], double feed, bool rapid);
