/*
 * Edits the tool changer's state and port, the carousel's offsets and the tool holder, and stores
 * them together. The file holds millimetres and a zero-based port, while the members hold the
 * display unit and a port from 1; the constructor converts one way and OnOk the other. OnOk checks
 * the ranges, asks about a changer change, runs the installer if one is needed and only then
 * applies the batch, so each earlier exit leaves the file untouched. The dialog does not restart
 * the program itself: its caller learns of the need from ChangerChanged().
 */
#include "cellview/setup/CDlgSetupATC.h"

#include "cellview/scene/SceneParts.h"

#include "cellview/setup/FixtureDialogParts.h"

#include "core/base/IOperator.h"
#include "platform/Profile.h"
#include "shell/app/CDlgLogo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr double kCarouselEnd = 388.2;  // "AtcX" of the carousel at X offset 0, mm

// Gives the text form in which offsets are stored, such as "388.20" for 388.2.
std::string TwoDecimals(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

// Blocks the calling thread until the program ends or the time is up. The wait for the start is
// capped at 30 seconds, and the full timeout is then allowed for the run itself, so the two waits
// can add up.
int RunAndWait(const std::string& commandLine, const std::filesystem::path& folder, std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.startCommand(QString::fromStdString(commandLine));
    if (!process.waitForStarted(int(std::min<long long>(timeout.count(), 30000)))) return -1;
    if (!process.waitForFinished(int(timeout.count()))) {
        // The short wait after the kill lets the process actually end before the QProcess object
        // is destroyed.
        process.kill();
        process.waitForFinished(1000);
        return -2;
    }
    // A crashed program has no meaningful exit code, so it is reported as -1, like one that could
    // not be started.
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}

CDlgSetupATC::CDlgSetupATC(Environment environment, QWidget* parent) : CDlgBase(338, parent), env_(std::move(environment))
{
    setWindowTitle("Setup Tool Holder & ATC");
    const plat::Profile settings(env_.programIni);
    // The changer's state comes from the caller, not from the file. The start values are kept so
    // that OnOk can tell a real change from a box ticked and unticked again.
    enabled_ = enabledAtStart_ = env_.atcActive;
    port_ = portAtStart_ = settings.GetInt("Settings", "ATCPort", 0) + 1;
    holder_ = settings.GetInt("Graphic", "ToolHolder", 0);
    // Turns stored millimetres into the display unit. AtcX falls as the X offset grows: a stored
    // 375.5 is an offset of 12.7 mm, shown as 0.5 inch.
    const double scale = env_.metric ? 1 : 1 / 25.4;
    // A new machine's carousel stands at X offset 0 (the cell places it there too).
    x_ = (kCarouselEnd - sceneparts::SettingReal(settings, "Graphic", "AtcX", kCarouselEnd)) * scale;
    y_ = sceneparts::SettingReal(settings, "Graphic", "AtcY", 0) * scale;
    const QString unit = env_.metric ? "mm" : "inch";

    enable_ = new QCheckBox("Enable &Automatic Tool Changer (ATC)", this);
    enable_->setObjectName(QString::number(kEnable));
    portSpin_ = new QSpinBox(this);
    portSpin_->setObjectName(QString::number(kPort));
    portSpin_->setRange(1, 4);
    portLabel_ = new QLabel("Installed on Parallel &Port:", this);
    portLabel_->setObjectName(QString::number(kPortLabel));
    portLabel_->setBuddy(portSpin_);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel_);
    portRow->addWidget(portSpin_);
    portRow->addStretch(1);

    auto* place = new QGroupBox("Carousel Position:", this);
    place->setObjectName(QString::number(kHolderNote));
    auto* grid = new QGridLayout(place);
    const struct {
        int label, edit, unit;
        const char* text;
    } rows[] = {{kXLabel, kXOffset, kUnitX, "&X Offset:"}, {kYLabel, kYOffset, kUnitY, "&Y Offset:"}};
    for (int r = 0; r < 2; ++r) {
        auto* label = new QLabel(rows[r].text, place);
        label->setObjectName(QString::number(rows[r].label));
        auto* edit = new QLineEdit(place);
        edit->setObjectName(QString::number(rows[r].edit));
        edit->setMinimumWidth(80);
        label->setBuddy(edit);
        auto* unitLabel = new QLabel(unit, place);
        unitLabel->setObjectName(QString::number(rows[r].unit));
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(unitLabel, r, 2);
        // Row 0 fills slots 0 to 2 and row 1 slots 3 to 5; the group box takes the last one, slot
        // 6.
        offsetWidgets_[3 * r] = label;
        offsetWidgets_[3 * r + 1] = edit;
        offsetWidgets_[3 * r + 2] = unitLabel;
        // The offsets are already in the display unit here; their limits are tested in OnOk, in
        // millimetres.
        AddField(rows[r].edit, edit, kExpression, r == 0 ? x_ : y_);
    }
    offsetWidgets_[6] = place;
    picture_ = new CBtnPreview(this);
    picture_->setObjectName(QString::number(kPicture));
    picture_->setMinimumSize(200, 150);
    picture_->SetBitmap(339);

    auto* holders = new QGroupBox("Select Tool Holder:", this);
    holders->setObjectName(QString::number(kHolderGroup));
    auto* holderColumn = new QVBoxLayout(holders);
    quick_ = new QRadioButton("&Quick Change Tooling", holders);
    quick_->setObjectName(QString::number(kQuickChange));
    collet_ = new QRadioButton("&Manual Tool Holding (R8 Collet)", holders);
    collet_->setObjectName(QString::number(kR8Collet));
    holderColumn->addWidget(quick_);
    holderColumn->addWidget(collet_);
    holderWidgets_[0] = holders;
    holderWidgets_[1] = quick_;
    holderWidgets_[2] = collet_;

    auto* left = new QVBoxLayout;
    left->addWidget(enable_);
    left->addLayout(portRow);
    left->addWidget(place);
    left->addWidget(holders);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(picture_, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(OkCancelRow(this, [this] { OnOk(); }));

    connect(enable_, &QCheckBox::clicked, this, [this] {
        // The flag is flipped rather than read from the box, so the two must start out equal;
        // DoDataExchange sets the box from enabled_, and setChecked does not emit clicked.
        enabled_ = !enabled_;
        UpdateAtcControls();
    });
}

// The base class's set-up runs first, so that the texts set here are the ones that remain. The
// edits are found by their object names, which must stay the control ids.
void CDlgSetupATC::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    // The offsets are shown to the hundredth, as they are stored.
    for (auto [id, value] : {std::pair{int(kXOffset), x_}, std::pair{int(kYOffset), y_}})
        if (auto* edit = findChild<QLineEdit*>(QString::number(id))) edit->setText(QString::asprintf("%.2f", value));
    if (env_.edition == 0) {
        for (QWidget* w : offsetWidgets_) w->hide();
        for (QWidget* w : holderWidgets_) w->hide();
        picture_->hide();
    }
    UpdateAtcControls();
}

// A stored holder other than 0 or 1 checks neither button, and saving then leaves holder_ as it
// was. The Y offset is not exchanged when X fails, and the false result stops OnOk.
bool CDlgSetupATC::DoDataExchange(bool save)
{
    if (!save) {
        enable_->setChecked(enabled_);
        portSpin_->setValue(port_);
        quick_->setChecked(holder_ == 0);
        collet_->setChecked(holder_ == 1);
    } else {
        port_ = portSpin_->value();
        if (quick_->isChecked()) holder_ = 0;
        if (collet_->isChecked()) holder_ = 1;
    }
    return DDX_SmartEdit(save, kXOffset, x_) && DDX_SmartEdit(save, kYOffset, y_);
}

void CDlgSetupATC::UpdateAtcControls()
{
    portLabel_->setEnabled(enabled_);
    portSpin_->setEnabled(enabled_);
    // In edition 0 the remaining widgets are hidden, so their enabled state doesn't matter.
    if (env_.edition == 0) return;
    for (QWidget* w : offsetWidgets_) w->setEnabled(enabled_);
    picture_->setEnabled(enabled_);
    // The holder is chosen only without a tool changer: with one, the changer's holders are used.
    for (QWidget* w : holderWidgets_) w->setEnabled(!enabled_);
}

// The checks run from the cheapest to the one with effects outside the dialog: input, ranges,
// question, installer, file. A failure at any of them returns with the dialog still open.
void CDlgSetupATC::OnOk()
{
    if (!UpdateData(true)) return;
    // Back to millimetres, so that one pair of limits serves both units: X from 0 to 25.4 mm (1
    // inch), Y up to 12.7 mm (half an inch) either way.
    const double x = env_.metric ? x_ : x_ * 25.4;
    const double y = env_.metric ? y_ : y_ * 25.4;
    auto refuse = [](const char* text) { Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0}); };
    if (x < 0 || x > 25.4) return refuse("The X offset is out of range.");
    if (y < -12.7 || y > 12.7) return refuse("The Y offset is out of range.");
    // Nothing is written until the dialog closes with OK: a "No" to the restart or a failed installer leaves the
    // settings as they were, also the offsets and the holder when the user then cancels.
    plat::ProfileBatch settings;
    // An X offset of 12.7 mm is stored as 388.2 - 12.7, the text "375.50".
    settings.WriteString("Graphic", "AtcX", TwoDecimals(kCarouselEnd - x));
    settings.WriteString("Graphic", "AtcY", TwoDecimals(y));
    settings.WriteString("Graphic", "ToolHolder", std::to_string(holder_));
    const bool changerChanged = enabled_ != enabledAtStart_ || port_ != portAtStart_;
    if (changerChanged) {
        const MessageBoxRequest ask{"Warning: If you change the ATC setting, the application\nwill be restarted for the "
                                    "changes to take effect.\nAre you sure you want to change the ATC setting?",
                                    {}, MsgButtons::YesNo, MsgIcon::Question, 1};
        if (Operator().MessageBox(ask) != AnswerYes) return;
        // The installer runs when the changer ends up on, also if just the port changed; switching
        // it off needs none.
        if (enabled_ && !env_.installer.empty()) {
            const int result = RunAndWait(env_.installer, env_.programFolder, env_.installerTimeout);
            if (result != 0) {
                char text[80];
                std::snprintf(text, sizeof text, "Error installing ATC Driver (%d).", result);
                Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Error, 0});
                return;
            }
        }
        // Only now, with the change accepted and its driver in place, does the next start use it.
        settings.WriteString("Settings", "EnableATC", enabled_ ? "1" : "0");
        // Port 1 on the screen is "0" in the file, the reverse of the constructor's + 1.
        settings.WriteString("Settings", "ATCPort", std::to_string(port_ - 1));
        // Switching the changer off leaves the stored ShowATC as it is.
        if (enabled_) settings.WriteString("Settings", "ShowATC", "1");
    }
    // The batch is applied in one call; if that fails, the dialog stays open and ChangerChanged()
    // stays false.
    if (!plat::Profile(env_.programIni).Apply(settings)) {
        Operator().MessageBox({SettingsNotWritten(env_.programIni), {}, MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    if (!changerChanged) {
        QDialog::accept();
        return;
    }
    // Set before accept(), so that code reacting to the dialog's closing already sees the change.
    changed_ = true;
    QDialog::accept();
}
