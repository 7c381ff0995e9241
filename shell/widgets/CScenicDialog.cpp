/*
 * Ties the picture's lifetime to the dialog's visibility: showing or painting loads it, hiding
 * only marks it, and the next idle notification frees it, so a quick hide and show needs no
 * reload. Tool tip requests from the dialog and its direct children go through ToolTipFor, which
 * also sends the prompt to the status bar. The idle notification replaces that prompt once the
 * pointer has left, so both clean-ups depend on OnIdleNotify being called regularly.
 */
#include "shell/widgets/CScenicDialog.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "shell/base/ShellStrings.h"

CScenicDialog::CScenicDialog(int templateId, QWidget* parent) : CDlgBase(templateId, parent)
{
    // A child of its bar, not a window of its own.
    setWindowFlags(Qt::Widget);
    // Moves arrive without a button held, so the pointer shape can follow them over the face.
    setMouseTracking(true);
}

CScenicDialog::~CScenicDialog()
{
    FreeBackground();
}

int CScenicDialog::SetBackground(int bitmapId)
{
    backgroundId_ = bitmapId;
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    return 1;
}

int CScenicDialog::LoadBackground()
{
    if (!background_.Load(backgroundId_)) return 0;
    resize(background_.GetWidth(), background_.GetHeight());
    updateGeometry();
    update();
    return 1;
}

void CScenicDialog::FreeBackground()
{
    background_.Free();
    releasePending_ = false;
}

QSize CScenicDialog::sizeHint() const
{
    if (background_.IsLoaded()) return {background_.GetWidth(), background_.GetHeight()};
    return CDlgBase::sizeHint();
}

void CScenicDialog::OnShowNotify(bool shown)
{
    if (!shown) {
        releasePending_ = true;
        return;
    }
    releasePending_ = false;
    if (!background_.IsLoaded()) LoadBackground();
}

void CScenicDialog::OnIdleNotify()
{
    // Asks for the keys as they are now, not as of the last event, so pressing Ctrl over a still
    // pointer changes its shape at the next idle.
    OnIdleNotify(mapFromGlobal(QCursor::pos()), QApplication::queryKeyboardModifiers());
}

void CScenicDialog::OnIdleNotify(const QPoint& pointer, Qt::KeyboardModifiers keys)
{
    const bool inside = rect().contains(pointer);
    // The face is where no child control lies under the pointer.
    const bool overFace = inside && !childAt(pointer);
    if (inside) SetFaceCursor(overFace, keys);
    // The flag limits this to one signal after the pointer leaves; without it each idle call
    // outside would overwrite the status bar.
    if (!inside && promptOwner_) {
        promptOwner_ = false;
        emit statusPrompt(Str(57345));
    }
    if (releasePending_) {
        releasePending_ = false;
        if (background_.IsLoaded()) FreeBackground();
    }
}

void CScenicDialog::SetFaceCursor(bool overFace, Qt::KeyboardModifiers keys)
{
    // The controls take the dialog's pointer: over one of them it is the plain arrow.
    setCursor(overFace && (keys & Qt::ControlModifier) ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

int CScenicDialog::GetToolTipText(QWidget*, QString& text)
{
    text.clear();
    return 1;
}

QString CScenicDialog::ToolTipFor(QWidget* tool)
{
    QString text;
    const int given = GetToolTipText(tool, text);
    // "Jog X\nMove the table" sends "Jog X" as the prompt and returns "Move the table". Without a
    // newline, or when the result is 0, the whole text is the tip and no prompt goes out. The cut
    // to 80 characters applies to the tip alone.
    const int newline = text.indexOf('\n');
    const QString tip = (given && newline >= 0 ? text.mid(newline + 1) : text).left(80);
    if (given && newline >= 0 && !text.isEmpty()) {
        emit statusPrompt(text.left(newline));
        promptOwner_ = true;
    }
    return tip;
}

bool CScenicDialog::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        if (!backgroundId_) break;
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = ToolTipFor(this);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    case QEvent::ChildAdded:
        // Controls need no registration: a widget that becomes a child gets the filter here, and
        // its tool tip requests then pass through eventFilter.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) child->installEventFilter(this);
        break;
    default:
        break;
    }
    return CDlgBase::event(e);
}

bool CScenicDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ToolTip && backgroundId_) {
        auto* control = qobject_cast<QWidget*>(watched);
        // A control moved to another parent may still carry the filter; its tips are no longer
        // this dialog's.
        if (control && control->parentWidget() == this) {
            const QString tip = ToolTipFor(control);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, control);
            return true;
        }
    }
    return CDlgBase::eventFilter(watched, e);
}

void CScenicDialog::paintEvent(QPaintEvent* event)
{
    // Also cancels a pending release. After a failed load each paint tries again and draws the
    // plain background meanwhile.
    if (!background_.IsLoaded()) OnShowNotify(true);
    if (!background_.IsLoaded()) {
        CDlgBase::paintEvent(event);
        return;
    }
    QPainter painter(this);
    background_.Draw(painter, rect(), rect());
}

void CScenicDialog::mousePressEvent(QMouseEvent* event)
{
    // The bar is dragged by the dialog's face: the press goes to it, in its coordinates.
    QWidget* bar = parentWidget();
    if (!bar || event->button() != Qt::LeftButton) {
        CDlgBase::mousePressEvent(event);
        return;
    }
    // With the dialog at (4, 20) in the bar, a press at (10, 5) reaches the bar as (14, 25); the
    // global position stays the same.
    const QPointF at = mapTo(bar, event->position().toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    QApplication::sendEvent(bar, &press);
}

void CScenicDialog::mouseMoveEvent(QMouseEvent* event)
{
    SetFaceCursor(!childAt(event->position().toPoint()), event->modifiers());
    CDlgBase::mouseMoveEvent(event);
}

void CScenicDialog::showEvent(QShowEvent* event)
{
    // Comes before the base call, so the picture's size is already taken when the first showing
    // runs OnInitDialog.
    OnShowNotify(true);
    CDlgBase::showEvent(event);
}

void CScenicDialog::hideEvent(QHideEvent* event)
{
    OnShowNotify(false);
    CDlgBase::hideEvent(event);
}
