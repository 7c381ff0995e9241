/*
 * Asks for a target position and a feed, then runs a single G-code line that moves there, at the
 * feed or as a rapid. RunDialog fills the fields, shows the dialog, stores the accepted feed for
 * the next time and passes the line from GotoLine to RunLineList. Positions and feed are held in
 * inches and converted only when the line is written.
 */
#include "dialogs/setup/CDlgGoto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/run/RunControl.h"

namespace {

constexpr double kMmPerInch = 25.4;

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string number = text;
    TrimNumberText(number);
    // A tiny negative value such as -0.0000001 prints as a negative zero; the sign is dropped so
    // that the line reads 0.
    if (number == "-0") number = "0";
    return number;
}

}  // namespace

// The line sets absolute mode and its own units, so it doesn't depend on the modes in force
// before. In metric, X at 1 and a feed of 10 become X25.4 and F254.
std::string GotoLine(const MachineContext& context, const double position[4], double feed, bool rapid)
{
    const bool metric = context.units.load() == 1;
    const double unit = metric ? kMmPerInch : 1.0;
    std::string line = metric ? "G90 G21 " : "G90 G20 ";
    line += rapid ? "G0" : "G1";
    const int axes = context.axisCount < 4 ? context.axisCount : 4;
    for (int axis = 0; axis < axes; ++axis) {
        const char letter = context.axes[static_cast<std::size_t>(axis)].letter;
        line += ' ';
        line += letter ? letter : "XYZA"[axis];
        // The fourth axis is written unscaled; only the first three are lengths to convert.
        line += Number(axis < 3 ? position[axis] * unit : position[axis]);
    }
    if (!rapid) line += " F" + Number(feed * unit);
    return line;
}

CDlgGoto::CDlgGoto(MachineContext* context, QWidget* parent) : CDlgSetValue(173, context, parent)
{
    setWindowTitle("Go To Position");
    AddFeedRow("&Feed:", feed);

    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton("&GO", this);
    go->setObjectName("1");
    go->setDefault(true);
    auto* fast = new QPushButton("Go &Rapid", this);
    fast->setObjectName(QString::number(kRapidButton));
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    buttons->addStretch(1);
    for (QPushButton* b : {go, fast, cancel}) buttons->addWidget(b);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(go, &QPushButton::clicked, this, [this] {
        // Set before accept(), because RunDialog reads the flag once exec() has returned.
        rapid = false;
        accept();
    });
    connect(fast, &QPushButton::clicked, this, [this] {
        rapid = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

double CDlgGoto::GetMaxValue(int id) const
{
    return id == kFeedField ? 300.0 : CDlgSetValue::GetMaxValue(id);
}

double CDlgGoto::GetMinValue(int id) const
{
    return id == kFeedField ? 0.01 : CDlgSetValue::GetMinValue(id);
}

int CDlgGoto::RunDialog(MachineContext* context, const double* point, QWidget* parent)
{
    if (!context) return 0;
    CDlgGoto dialog(context, parent);
    if (point) {
        // The active offset is taken off, so the fields show program coordinates: a point at 5
        // with an offset of 2 shows 3.
        for (int axis = 0; axis < 4; ++axis)
            dialog.values[static_cast<std::size_t>(axis)] = point[axis] - context->activeOffset[static_cast<std::size_t>(axis)];
    } else {
        dialog.values = ProgramPosition(context);
    }
    dialog.feed = ReadSettingDouble(context, "Settings", "GotoFeed", context->linearFeed);
    if (dialog.exec() != QDialog::Accepted) return 0;
    char text[64];
    // Six significant digits are stored, so 123.4567 comes back as 123.457; the move itself uses
    // the unrounded feed.
    std::snprintf(text, sizeof text, "%g", dialog.feed);
    WriteSettingString(context, "Settings", "GotoFeed", text);
    return RunLineList(context, {GotoLine(*context, dialog.values.data(), dialog.feed, dialog.rapid)}, false);
}
