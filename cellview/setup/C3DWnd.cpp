#include "cellview/setup/C3DWnd.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ISimHost.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QCoreApplication>
#include <QVBoxLayout>

const QEvent::Type WindowCommandEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type SimNoticeEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The engine has one host for all the controls of the program. While the window lives this one stands in front
// of it: notices addressed to the window become events of the window, everything else goes on to the host that
// stood there before.
class C3DWnd::NoticeHost final : public sim3d::ISimHost {
public:
    NoticeHost(C3DWnd* window, sim3d::WindowId id) : window_(window), id_(id), next_(sim3d::globals().host)
    {
        sim3d::globals().host = this;
    }
    ~NoticeHost() override
    {
        if (sim3d::globals().host == this) sim3d::globals().host = next_;
    }
    void copyData(sim3d::WindowId to, int tag, std::string_view text) override
    {
        // The preview's window takes no replies.
        if (to != id_ && next_) next_->copyData(to, tag, text);
    }
    void post(sim3d::WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        if (to != id_) {
            if (next_) next_->post(to, message, wParam, lParam);
            return;
        }
        if (window_) QCoreApplication::postEvent(window_, new SimNoticeEvent(message, wParam, lParam));
    }
    void sendObjectDeleted(sim3d::WindowId to, std::string_view name, int intId) override
    {
        if (to != id_ && next_) next_->sendObjectDeleted(to, name, intId);
    }

private:
    QPointer<C3DWnd> window_;
    sim3d::WindowId id_;
    sim3d::ISimHost* next_;
};

C3DWnd::C3DWnd(QWidget* dialog, QWidget* placeHolder) : QWidget(placeHolder), dialog_(dialog)
{
    setObjectName("3DWnd");
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (placeHolder) {
        if (!placeHolder->layout()) (new QVBoxLayout(placeHolder))->setContentsMargins(0, 0, 0, 0);
        placeHolder->layout()->addWidget(this);
    }
    host_ = std::make_unique<NoticeHost>(this, Window());
    show();
}

// The control and its render window go before the host that takes their notices.
C3DWnd::~C3DWnd()
{
    control_ = nullptr;
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

sim3d::WindowId C3DWnd::Window() const
{
    return sim3d::qtWindowSystem().idOf(const_cast<C3DWnd*>(this));
}

sim3d::Wy3DSimWidget* C3DWnd::CreateControl()
{
    if (control_) return control_;
    control_ = sim3d::CreateWy3DSim(this, host_.get());
    if (!control_) return nullptr;
    control_->setObjectName(QString::number(kControlId));
    control_->setWindowTitle("3D");
    layout()->addWidget(control_);
    return control_;
}

bool C3DWnd::event(QEvent* event)
{
    if (event->type() != SimNoticeEvent::kType) return QWidget::event(event);
    const auto* notice = static_cast<const SimNoticeEvent*>(event);
    if (notice->message == sim3d::kWmSimObjectPicked && dialog_)
        QCoreApplication::postEvent(dialog_, new SimNoticeEvent(notice->message, notice->wParam, notice->lParam));
    return true;
}

void C3DWnd::paintEvent(QPaintEvent*)
{
    // The exposed preview is drawn by the 3D view: no background of our own.
    PostRedraw();
}

void C3DWnd::PostRedraw()
{
    // Exposures that come together need one render.
    if (redrawPosted_ || !dialog_) return;
    redrawPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawPosted_ = false;
            if (!dialog_) return;
            WindowCommandEvent command(kRedrawCommand);
            QCoreApplication::sendEvent(dialog_, &command);
        },
        Qt::QueuedConnection);
}
