#pragma once
// CDlgSetBacklash: "Setup Backlash", the backlash distance of each axis and the feed the backlash is taken
// up at, within the limits of "Settings" ("MinBacklashDist" 0 .. "MaxBacklashDist" 0.05 inch,
// "MinBacklashFeed" 1 .. "MaxBacklashFeed" 20 inch per minute). A distance changed by more than the geometry
// tolerance leaves the machine no longer homed: its reference point must be set again.

#include "dialogs/setup/CDlgSetValue.h"

class CDlgSetBacklash final : public CDlgSetValue {
    Q_OBJECT
public:
    CDlgSetBacklash(MachineContext* context, QWidget* parent = nullptr);

    double feed = 10;  // inches per minute

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    int GetPrecision(int id) const override;

    // Fields: the backlash distances and feed. OK: un-homed when a distance changed, then SetBacklash; 1.
    // Cancel: 0.
    static int RunDialog(MachineContext* context, QWidget* parent = nullptr);

private:
    double minFeed_ = 1, maxFeed_ = 20, minDistance_ = 0, maxDistance_ = 0.05;
};
