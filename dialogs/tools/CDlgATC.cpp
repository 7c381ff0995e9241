/*
 * Drives the tool changer's stations and drawbar from radio buttons and shows what its sensors
 * report. The constructor builds the controls, notes whether the spindle held a tool and starts a
 * timer that runs Refresh until the dialog finishes. A click goes to OnRadio, which waits for air
 * (and for a stopped spindle before a release), sets the output and ends in Refresh, so the radios
 * show the board's state and not the click. TryClose compares the spindle with the reading taken
 * at opening and sets the changer's verified state to 0 when the two differ.
 */
#include "dialogs/tools/CDlgATC.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"

namespace {

constexpr int kFirstRadio = 1187;
constexpr int kClamped = 1195;
constexpr int kUnclamped = 1196;
constexpr int kFirstSensor = 1199;
// The station radios in the order that gives each one's station (position / 2) and action (position & 1, raise).
constexpr int kStationRadios[8] = {1188, 1187, 1189, 1190, 1191, 1192, 1193, 1194};

const char* YesNo(bool on) { return on ? "YES" : "NO"; }

}  // namespace

CDlgATC::CDlgATC(MachineContext* context, bool debug, QWidget* parent)
    : QDialog(parent), context_(context), state_(context ? context->toolChanger : nullptr)
{
    setObjectName("179");
    setWindowTitle("Operate ATC");
    auto* layout = new QVBoxLayout(this);
    auto* stations = new QHBoxLayout;
    for (int s = 0; s < 4; ++s) {
        // Qt makes radios with the same parent exclude each other, so a box of its own pairs each
        // station's two radios and keeps the stations independent.
        auto* box = new QGroupBox(QString("Station %1").arg(s + 1), this);
        auto* column = new QVBoxLayout(box);
        for (int raise : {1, 0}) {
            // Raised is the odd entry of a pair: station 0 raised takes entry 1, radio 1187, and
            // lowered entry 0, radio 1188; station 1 raised takes entry 3, radio 1190.
            const int id = kStationRadios[2 * s + raise];
            auto* radio = new QRadioButton(raise ? "Raised" : "Lowered", box);
            radio->setObjectName(QString::number(id));
            radios_[static_cast<std::size_t>(id - kFirstRadio)] = radio;
            column->addWidget(radio);
        }
        stations->addWidget(box);
    }
    layout->addLayout(stations);

    auto* drawbar = new QGroupBox("&Drawbar:", this);
    auto* drawbarRow = new QHBoxLayout(drawbar);
    for (int id : {kClamped, kUnclamped}) {
        auto* radio = new QRadioButton(id == kClamped ? "Clamped" : "Unclamped", drawbar);
        radio->setObjectName(QString::number(id));
        radios_[static_cast<std::size_t>(id - kFirstRadio)] = radio;
        drawbarRow->addWidget(radio);
    }
    layout->addWidget(drawbar);
    // The two loops above have filled all ten slots, so no pointer is null here. The signal is
    // clicked and not toggled because Refresh checks radios itself, and that must not move the
    // machine.
    for (QRadioButton* radio : radios_) {
        const int id = radio->objectName().toInt();
        connect(radio, &QRadioButton::clicked, this, [this, id] { OnRadio(id); });
    }

    auto* sensors = new QGroupBox("Sensors", this);
    auto* grid = new QGridLayout(sensors);
    const char* names[5] = {"Tool In Spindle:", "Tool In Position:", "Spindle Rotating:", "Air Pressure OK:",
                            "Hardware Locked:"};
    for (int i = 0; i < 5; ++i) {
        auto* value = new QLabel("NO", sensors);
        value->setObjectName(QString::number(kFirstSensor + i));
        value->setMinimumWidth(fontMetrics().horizontalAdvance("YES") + 4);
        grid->addWidget(new QLabel(names[i], sensors), i, 0);
        grid->addWidget(value, i, 1);
        sensors_[static_cast<std::size_t>(i)] = value;
    }
    layout->addWidget(sensors);

    auto* debugRow = new QHBoxLayout;
    auto* clock = new QPushButton("C&lock", this);
    clock->setObjectName("1197");
    auto* unlock = new QPushButton("&Unlock", this);
    unlock->setObjectName("1198");
    auto* lockText = new QLabel(this);
    lockText->setObjectName("1204");
    for (QWidget* w : std::initializer_list<QWidget*>{clock, unlock, lockText}) {
        debugRow->addWidget(w);
        w->setVisible(debug);
    }
    layout->addLayout(debugRow);
    connect(clock, &QPushButton::clicked, this, [this] {
        // Each click sends the bit and then flips it: the first sends 0, the second 1, the third 0
        // again.
        AccClockBit(clockBit_ ? 1 : 0);
        clockBit_ = !clockBit_;
    });
    connect(unlock, &QPushButton::clicked, this, [this] { WaitDoorUnlock(state_ ? state_->MaxUnlockAttempts : 25); });

    auto* row = new QHBoxLayout;
    auto* update = new QPushButton("Upd&ate", this);
    update->setObjectName("2");
    update->hide();
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("1");
    close->setDefault(true);
    row->addStretch(1);
    row->addWidget(update);
    row->addWidget(close);
    layout->addLayout(row);
    connect(update, &QPushButton::clicked, this, &CDlgATC::Refresh);
    connect(close, &QPushButton::clicked, this, [this] {
        if (TryClose()) accept();
    });

    // Any reading other than 1 counts as an empty spindle. OnRadio and TryClose measure against
    // this value, so it is taken once and not updated by Refresh.
    spindleWasEmpty_ = AccToolInSpindle() != 1;
    Refresh();
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &CDlgATC::Refresh);
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    timer_.start();
}

QRadioButton* CDlgATC::Radio(int id) const
{
    // The range is checked before the subtraction: 1187 gives slot 0, 1196 gives slot 9, and any
    // other id gives null.
    return id >= kFirstRadio && id <= kUnclamped ? radios_[static_cast<std::size_t>(id - kFirstRadio)] : nullptr;
}

QLabel* CDlgATC::Sensor(int id) const
{
    return id >= kFirstSensor && id < kFirstSensor + 5 ? sensors_[static_cast<std::size_t>(id - kFirstSensor)] : nullptr;
}

void CDlgATC::Refresh()
{
    sensors_[0]->setText(YesNo(AccToolInSpindle() != 0));
    sensors_[1]->setText(YesNo(AccToolInPosition()));
    sensors_[2]->setText(YesNo(AccSpindleRotating()));
    sensors_[3]->setText(YesNo(AccAirPressureOk()));
    sensors_[4]->setText(YesNo(AccHardwareLocked()));
    for (int s = 0; s < 4; ++s) {
        const bool raised = AccStationRaised(s) != 0;
        Radio(kStationRadios[2 * s + (raised ? 1 : 0)])->setChecked(true);
    }
    Radio(AccDrawbarUnclamped() ? kUnclamped : kClamped)->setChecked(true);
}

void CDlgATC::OnRadio(int id)
{
    // A click that comes while another is still being worked is dropped, so two moves cannot
    // overlap; the Refresh at the end puts its radio right.
    if (handling_) return;
    handling_ = true;
    // A sensor that does not follow is an error where the sensors answer for the outputs.
    const auto failed = [](int result) { return result != 0 && AccSensorsFollowOutputs(); };
    const auto tell = [](const char* text) {
        ::Operator().MessageBox({text, {}, MsgButtons::OkCancel, MsgIcon::Error, 0});
    };
    if (id == kClamped || id == kUnclamped) {
        const bool release = id == kUnclamped;
        bool go = true;
        if (release) {
            // Before a release the spindle output goes off and the stop must be confirmed, or the
            // drawbar is left alone. Clamping skips both steps.
            SetOutputBit(context_, kSpindleOutput, 0);
            go = WaitForSpindleStop(context_) != 0;
        }
        if (go && WaitForAirPressure(context_)) {
            if (failed(AccSetDrawbar(release ? 1 : 0)))
                tell("Error opening/closing draw bar");
            else if (release && !spindleWasEmpty_)
                SetAtcVerified(state_, 0);
        }
    } else {
        // Looks the radio up in the table to undo the constructor's mapping: 1190 stands at
        // position 3, which is station 1 (3 / 2), raise 1 (3 & 1).
        int position = 0;
        while (position < 8 && kStationRadios[position] != id) ++position;
        const int station = position / 2;
        const int raise = position & 1;
        if (WaitForAirPressure(context_)) {
            if (failed(AccSetStation(station, raise))) tell("Error raising or lowering tool station");
        } else {
            // Without air the output is not touched, and the focus moves to the station's other
            // radio, the opposite of the one clicked.
            Radio(kStationRadios[2 * station + (1 - raise)])->setFocus();
        }
    }
    Refresh();
    handling_ = false;
}

bool CDlgATC::TryClose()
{
    bool unsafe = AccDrawbarUnclamped() != 0;
    for (int s = 0; s < 4; ++s) unsafe = unsafe || AccStationRaised(s) != 0;
    if (unsafe) {
        MessageBoxRequest ask{"Warning: You should lower all tool stations and clamp the drawbar\nYou will not be able "
                              "to run the machine until you have done so..\nWould you like the chance to do this now?",
                              {}, MsgButtons::YesNo, MsgIcon::Warning, 0};
        if (::Operator().MessageBox(ask) == AnswerYes) return false;
    }
    const int inSpindle = AccToolInSpindle();
    // Swapping one tool for another gives the same reading twice and enters neither branch;
    // OnRadio has by then set the verified state to 0, when the drawbar was released. A removed
    // tool also makes the current tool 0 before the offsets are applied.
    if (spindleWasEmpty_ && inSpindle == 1) {
        SetAtcVerified(state_, 0);
    } else if (!spindleWasEmpty_ && inSpindle != 1) {
        SetAtcVerified(state_, 0);
        if (context_) {
            context_->currentTool.store(0);
            ApplyActiveOffsets(context_);
        }
    }
    return true;
}
