/*
 * Joins the control's logic to a Qt widget and fills the engine globals that the control runs on.
 * CreateWy3DSim sets the windowing layer, host and serial library before it constructs the widget,
 * because construction already runs the control's creation step and may open a layout. After that
 * the widget paints the logo only while onDraw() asks for it.
 */
#include "sim3d/qt/Wy3DSimWidget.h"

#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/control/Wyser32Library.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/qt/QtWindowSystem.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>

namespace sim3d {

Wy3DSimWidget::Wy3DSimWidget(QtWindowSystem& windows, QWidget* parent, const std::string& logo3D)
    : QWidget(parent), windows_(windows)
{
    if (parent) setGeometry(parent->contentsRect());
    // The layout name is set before onCreate, so that the creation step already finds it.
    setLogo3D(logo3D);
    onCreate(windows_.idOf(this), windows_.idOf(parent));
}

QImage Wy3DSimWidget::logoImage()
{
    QImage img(160, 60, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 128));
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(16);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Wy3DSim"));
    return img;
}

void Wy3DSimWidget::paintEvent(QPaintEvent*)
{
    if (!onDraw()) return;  // the render window shows the view
    QPainter p(this);
    const QImage logo = logoImage();
    // Centres the logo: a widget 400 wide puts it at x = 120, and one 100 wide at -30, cutting
    // both sides equally.
    p.drawImage((width() - logo.width()) / 2, (height() - logo.height()) / 2, logo);
}

void Wy3DSimWidget::showWaitNotice(bool shown)
{
    // Both branches test waitNotice_, so a repeated show or hide does nothing.
    if (shown && !waitNotice_) {
        auto* box = new QWidget(this, Qt::Dialog);
        auto* row = new QHBoxLayout(box);
        auto* icon = new QLabel(box);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        row->addWidget(icon);
        row->addWidget(new QLabel(QString::fromUtf8(kWaitText.data(), qsizetype(kWaitText.size())), box));
        box->show();
        // Lets the notice appear before the caller goes on to block this thread; user input stays
        // queued, so no click reaches the control meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        waitNotice_ = box;
    } else if (!shown && waitNotice_) {
        delete waitNotice_;
        waitNotice_ = nullptr;
    }
}

void Wy3DSimWidget::showAboutBox()
{
    QMessageBox::about(this, QString::fromUtf8(kAboutTitle.data(), qsizetype(kAboutTitle.size())),
                       QString::fromUtf8(kControlTypeName.data(), qsizetype(kControlTypeName.size())));
}

bool Wy3DSimWidget::tick()
{
    RenderWindow* window = findRenderWindow(renderWindow());
    return window && window->pollTimer();
}

void PaceOnHostClock(plat::Clock* clock)
{
    // The clock is borrowed: it must live until another call replaces it.
    globals().clock = clock ? clock : &plat::SystemClock::instance();
    qtWindowSystem().setHostPacedTicks(clock != nullptr);
}

QtWindowSystem& qtWindowSystem()
{
    // Never destroyed: its drawing context must not outlive the application's end in a static's
    // destructor.
    static QtWindowSystem* windows = new QtWindowSystem;
    return *windows;
}

Wy3DSimWidget* CreateWy3DSim(QWidget* parent, ISimHost* host, ISerialLibrary* serial, const std::string& logo3D)
{
    EngineGlobals& g = globals();
    g.windows = &qtWindowSystem();
    // Without a host the one set earlier stays in place.
    if (host) g.host = host;
    // The serial line runs through the library beside the control unless the host brings its own.
    if (serial)
        g.serial = serial;
    else if (!g.serial)
        g.serial = &processSerialLibrary();
    // Must precede the constructor, which may open a layout as a CIM simulation.
    InstallCellSimulation();
    auto* control = new Wy3DSimWidget(qtWindowSystem(), parent, logo3D);
    // A child added to a parent that is already visible stays hidden until it is shown.
    control->show();
    return control;
}

}  // namespace sim3d
