/*
 * Edits the backlash distances and their feed on the fields of the shared axis dialog. Limits come
 * from the settings at construction; RunDialog copies the context's values in and hands them back
 * after OK.
 */
#include "dialogs/setup/CDlgSetBacklash.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"

CDlgSetBacklash::CDlgSetBacklash(MachineContext* context, QWidget* parent) : CDlgSetValue(177, context, parent)
{
    setWindowTitle("Setup Backlash");
    // The last argument is the fallback, the same number as the member's initial value.
    minFeed_ = ReadSettingDouble(context, "Settings", "MinBacklashFeed", 1);
    maxFeed_ = ReadSettingDouble(context, "Settings", "MaxBacklashFeed", 20);
    minDistance_ = ReadSettingDouble(context, "Settings", "MinBacklashDist", 0);
    maxDistance_ = ReadSettingDouble(context, "Settings", "MaxBacklashDist", 0.05);
    // The base keeps a reference to feed, so the exchange writes the typed feed straight into this
    // member.
    AddFeedRow("Backlash &Feed:", feed);
    AddOkCancel();
}

double CDlgSetBacklash::GetMaxValue(int id) const
{
    // Any field other than the feed gets the distance limits, the rotary axis included.
    return id == kFeedField ? maxFeed_ : maxDistance_;
}

double CDlgSetBacklash::GetMinValue(int id) const
{
    return id == kFeedField ? minFeed_ : minDistance_;
}

int CDlgSetBacklash::GetPrecision(int id) const
{
    return id == kFeedField ? 8 : CDlgSetValue::GetPrecision(id);
}


int CDlgSetBacklash::RunDialog(MachineContext* context, QWidget* parent)
{
    if (!context) return 0;
    CDlgSetBacklash dialog(context, parent);
    for (int axis = 0; axis < 4; ++axis) dialog.values[static_cast<std::size_t>(axis)] = context->backlash[static_cast<std::size_t>(axis)];
    dialog.feed = context->backlashFeed;
    if (dialog.exec() != QDialog::Accepted) return 0;
    for (int axis = 0; axis < 4; ++axis)
        if (std::fabs(dialog.values[static_cast<std::size_t>(axis)] - context->backlash[static_cast<std::size_t>(axis)]) > GetTolerance()) {
            // One changed axis is enough. The comparison must come before SetBacklash, while the
            // context still holds the old distances; a changed feed alone keeps the machine homed.
            SetHomed(context, 0);
            break;
        }
    SetBacklash(context, dialog.values.data(), dialog.feed);
    return 1;
}
