/*
 * Draws two picture widgets whose pictures are looked up by number with ShellPicture. The logo
 * strip centres its picture at natural size and saves or restores its place when a window settings
 * event arrives; the preview button stretches its picture inside a sunken frame. They treat an
 * unknown number differently: the strip goes blank, the button keeps its old picture.
 */
#include "shell/app/CDlgLogo.h"

#include <QPainter>
#include <QStyleOptionFrame>

#include "core/base/AppProfile.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellPictures.h"
#include "shell/base/WindowPlacement.h"

CDlgLogo::CDlgLogo(QWidget* parent) : QWidget(parent)
{
    setObjectName("332");
    setAutoFillBackground(true);
    // 333 is already the initial value of bitmap_, so only the null-picture test in SetBitmap lets
    // this first load through.
    SetBitmap(333);
    hide();
}

void CDlgLogo::SetBitmap(int bitmapId)
{
    if (bitmapId == bitmap_ && !picture_.isNull()) return;
    bitmap_ = bitmapId;
    picture_ = ShellPicture(bitmapId);
    update();
}

bool CDlgLogo::event(QEvent* event)
{
    if (event->type() == frame_msg::kWindowSettings) {
        auto* settings = static_cast<WindowSettingsEvent*>(event);
        if (AppProfile* profile = settings->Profile()) {
            // One event type serves both directions: Save() tells writing the place from reading
            // it back.
            if (settings->Save()) {
                profile->WriteProfilePlacement(PlacementOf(this), "WindowSettings", "LogoWindowPos");
            } else {
                WindowPlacement placement;
                if (profile->GetProfilePlacement(placement, "WindowSettings", "LogoWindowPos"))
                    ApplyChildPlacement(this, placement);
                if (height() <= 0) hide();
            }
        }
        return true;
    }
    return QWidget::event(event);
}

void CDlgLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (picture_.isNull()) return;
    const QSize size = picture_.deviceIndependentSize().toSize();
    // A picture larger than the strip gets a negative offset and is cropped evenly: 300 wide in a
    // strip of 200 starts at -50.
    painter.drawPixmap(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), picture_);
}

CBtnPreview::CBtnPreview(QWidget* parent) : QAbstractButton(parent) {}

bool CBtnPreview::SetBitmap(int bitmapId)
{
    QPixmap picture = ShellPicture(bitmapId);
    if (picture.isNull()) return false;
    bitmap_ = bitmapId;
    picture_ = picture;
    repaint();
    return true;
}

void CBtnPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    // Scaled to the room inside the 2-pixel frame, without keeping proportions: a 100 x 60 button
    // draws it 96 x 56.
    if (!picture_.isNull()) painter.drawPixmap(rect().adjusted(2, 2, -2, -2), picture_);
}
