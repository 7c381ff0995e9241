#include "shell/widgets/CToolTipButton.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

bool CToolTipCtrl::AddTool(QWidget* tool, const QString& text)
{
    if (!tool) return false;
    tool_ = tool;
    text_ = text;
    return true;
}

void CToolTipCtrl::RelayEvent(const QMouseEvent& event)
{
    ++relayed_;
    last_ = event.position().toPoint();
    if (event.type() != QEvent::MouseMove && tool_ && QToolTip::isVisible() && QToolTip::text() == text_)
        QToolTip::hideText();
}

bool CToolTipCtrl::Show(const QPoint& globalPos)
{
    if (!active_ || !tool_ || text_.isEmpty()) return false;
    QToolTip::showText(globalPos, text_, tool_);
    return true;
}

CToolTipButton::CToolTipButton(QWidget* parent, const QString& text) : QToolButton(parent), text_(text)
{
    // Like any window, the button sees the pointer move over it without a button held, so its tip can follow.
    setMouseTracking(true);
}

// The tip's control goes with the button (its window's end).
CToolTipButton::~CToolTipButton() = default;

void CToolTipButton::SetToolTipText(const QString& text)
{
    auto tip = tip_ ? std::move(tip_) : std::make_unique<CToolTipCtrl>();
    if (tip->AddTool(this, text)) tip->Activate(true);
    tip_ = std::move(tip);
    text_ = text;
    // A button that shows only a picture is named by its tip for screen readers, and tells its tip to whoever asks
    // the button for it; the tip shown is the control's.
    setAccessibleName(text);
    setToolTip(text);
}

void CToolTipButton::RelayToolTipEvent(const QMouseEvent& event)
{
    if (tip_) tip_->RelayEvent(event);
}

bool CToolTipButton::event(QEvent* event)
{
    // Qt asks for the tip once the pointer has rested on the button: our control answers, with its own text.
    if (event->type() == QEvent::ToolTip && tip_) {
        if (!tip_->Show(static_cast<QHelpEvent*>(event)->globalPos())) event->ignore();
        return true;
    }
    return QToolButton::event(event);
}

void CToolTipButton::mouseMoveEvent(QMouseEvent* event)
{
    RelayToolTipEvent(*event);
    QToolButton::mouseMoveEvent(event);
}

void CToolTipButton::mousePressEvent(QMouseEvent* event)
{
    RelayToolTipEvent(*event);
    QToolButton::mousePressEvent(event);
}

void CToolTipButton::mouseReleaseEvent(QMouseEvent* event)
{
    RelayToolTipEvent(*event);
    QToolButton::mouseReleaseEvent(event);
}
