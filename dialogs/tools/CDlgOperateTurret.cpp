/*
 * Turns the turret by hand from a modal dialog and shows its state on two lamps. Presses and
 * releases of the hold buttons are posted to the dialog as events, and its event handler starts or
 * stops the jog. A timer calls Refresh, which repaints the lamps and moves a running jog along, so
 * a held move depends on the timer as well as on the button. Homing stops the jog first and runs
 * with the window hidden. Closing the dialog stops both timer and jog.
 */
#include "dialogs/tools/CDlgOperateTurret.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"

// QEvent::User is 1000, so the type is 2231, within the range Qt leaves to applications.
const QEvent::Type TurretButtonEvent::kType = static_cast<QEvent::Type>(QEvent::User + 1231);

namespace {

// The circle is inset by 1.5 so that its one-pixel outline, half of it outside the rectangle,
// stays clear of the picture's edge: it spans 1 to 13 of 14 pixels.
QPixmap LampPicture(bool on)
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x37, 0x47, 0x4f), 1));
    painter.setBrush(on ? QColor(0x43, 0xa0, 0x47) : QColor(0xcf, 0xd8, 0xdc));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return picture;
}

QToolButton* HoldButtonFor(QWidget* parent, int id, const char* text, const char* icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::number(id));
    button->setText(text);
    button->setIcon(QIcon(QString(":/icons/%1.svg").arg(icon)));
    button->setIconSize({32, 32});
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setToolTip(tip);
    button->setMinimumSize(64, 60);
    return button;
}

}  // namespace

CDlgOperateTurret::CDlgOperateTurret(MachineContext* context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName("179");
    setWindowTitle("Operate Turret");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("Hold + to turn the turret forward to its home station, - to back it up.", this);
    layout->addWidget(note);

    auto* row = new QHBoxLayout;
    QToolButton* plus = HoldButtonFor(this, kPlus, "+", "rotate-cw", "Turn the turret forward while held");
    QToolButton* minus = HoldButtonFor(this, kMinus, "-", "rotate-ccw", "Back the turret up while held");
    auto* home = new QToolButton(this);
    home->setObjectName(QString::number(kHome));
    home->setText("Home");
    home->setIcon(QIcon(":/icons/machine-home.svg"));
    home->setIconSize({32, 32});
    home->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    home->setToolTip("Turn the turret to its home station");
    home->setMinimumSize(64, 60);
    row->addWidget(minus);
    row->addWidget(plus);
    row->addSpacing(12);
    row->addWidget(home);
    row->addStretch(1);
    layout->addLayout(row);

    auto* lamps = new QGroupBox("Turret", this);
    auto* grid = new QGridLayout(lamps);
    homed_ = new QLabel(lamps);
    homed_->setObjectName(QString::number(kHomed));
    sensor_ = new QLabel(lamps);
    sensor_->setObjectName(QString::number(kHomeSensor));
    grid->addWidget(homed_, 0, 0);
    grid->addWidget(new QLabel("Homed", lamps), 0, 1);
    grid->addWidget(sensor_, 1, 0);
    grid->addWidget(new QLabel("Home Sensor", lamps), 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(lamps);

    auto* bottom = new QHBoxLayout;
    auto* done = new QPushButton("&Done", this);
    done->setObjectName(QString::number(kDone));
    done->setDefault(true);
    bottom->addStretch(1);
    bottom->addWidget(done);
    layout->addLayout(bottom);

    // The hold buttons tell the dialog through 1231, as their presses and releases arrive.
    for (QToolButton* hold : {plus, minus}) {
        // The control number is read back from the object name that HoldButtonFor set, so that
        // name has to stay a plain number.
        const int id = hold->objectName().toInt();
        // postEvent queues the event and takes ownership of it; press and release are handled in
        // the order they were posted.
        connect(hold, &QToolButton::pressed, this,
                [this, id] { QCoreApplication::postEvent(this, new TurretButtonEvent(id, true)); });
        connect(hold, &QToolButton::released, this,
                [this, id] { QCoreApplication::postEvent(this, new TurretButtonEvent(id, false)); });
    }
    connect(home, &QToolButton::clicked, this, &CDlgOperateTurret::HomeTurret);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(&timer_, &QTimer::timeout, this, &CDlgOperateTurret::Refresh);
    // Accepting and rejecting both end in finished, so a move still running stops however the
    // dialog is closed.
    connect(this, &QDialog::finished, this, [this] {
        timer_.stop();
        jog_.Stop();
    });
    // Refresh repaints a lamp only when its state differs from the stored one, and both start as
    // false. Without these two calls a lamp that is off at the start would stay blank.
    SetLamp(homed_, false);
    SetLamp(sensor_, false);
    Refresh();
    timer_.start(kTimerMs);
}

// Covers a dialog destroyed without having finished, where the handler above has not run.
CDlgOperateTurret::~CDlgOperateTurret()
{
    timer_.stop();
    jog_.Stop();
}

// The lookup goes by object name and widget type, so an id that belongs to a different kind of
// widget gives null.
QToolButton* CDlgOperateTurret::HoldButton(int id) const
{
    return findChild<QToolButton*>(QString::number(id));
}

QPushButton* CDlgOperateTurret::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CDlgOperateTurret::SetLamp(QLabel* lamp, bool on)
{
    lamp->setPixmap(LampPicture(on));
    lamp->setToolTip(on ? "On" : "Off");
}

// Without a context both lamps read off, and without a turret state the homed one does. The new
// readings are stored after the comparison, so a picture is built only on a change and not ten
// times a second.
void CDlgOperateTurret::Refresh()
{
    TurretState* state = context_ ? context_->turret : nullptr;
    const bool homed = state && state->homed.load();
    const bool sensor = context_ && TestInputBit(context_, kHomeSensorInput);
    if (homed != homedOn_) SetLamp(homed_, homed);
    if (sensor != sensorOn_) SetLamp(sensor_, sensor);
    homedOn_ = homed;
    sensorOn_ = sensor;
    if (jog_.Active()) {
        // The drawn turret gets one step per call, 1 for an advance and -1 for a back-up, so its
        // speed follows how often Refresh runs.
        StepTurret3D(context_, jog_.Move() == IndexMove::Advance ? 1 : -1);
        jog_.Poll();
    }
}

bool CDlgOperateTurret::event(QEvent* e)
{
    // The type has to be tested before the cast, as static_cast does not check what the event
    // really is.
    if (e->type() == TurretButtonEvent::kType) {
        const auto* press = static_cast<TurretButtonEvent*>(e);
        if (press->Pressed())
            jog_.Start(context_, press->Button() == kPlus ? IndexMove::Advance : IndexMove::ExtraBackUp);
        else
            jog_.Stop();
        // Shows the effect at once instead of up to 100 ms later at the next tick.
        Refresh();
        return true;
    }
    return QDialog::event(e);
}

void CDlgOperateTurret::HomeTurret()
{
    // A held move has to end before homing takes over the turret.
    jog_.Stop();
    // Out of the way while the turret turns. QDialog::hide would end a running exec(): the window alone goes.
    QWidget::setVisible(false);
    RunTurretHoming(context_, -1);
    QWidget::setVisible(true);
    // The window is visible again by now, so the focus can take effect at once.
    if (QPushButton* done = Button(kDone)) done->setFocus();
    Refresh();
}
