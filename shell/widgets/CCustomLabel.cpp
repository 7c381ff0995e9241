/*
 * Paints a one-line label directly from a word of style bits, using palette colours unless the
 * label's own are switched on and valid. The setters store their values and schedule a repaint.
 * Painting draws the frame, then the background, then the text, in the same rectangle that
 * TextCells reports.
 */
#include "shell/widgets/CCustomLabel.h"

#include <QPainter>

CCustomLabel::CCustomLabel(const QString& text, unsigned style, QWidget* parent) : QLabel(text, parent), style_(style)
{
}

void CCustomLabel::SetStyleBits(unsigned style)
{
    style_ = style;
    update();
}

void CCustomLabel::SetColors(const QColor& background, const QColor& text)
{
    background_ = background;
    text_ = text;
    update();
}

QColor CCustomLabel::Background() const
{
    if ((style_ & kOwnColors) && background_.isValid()) return background_;
    return palette().color((style_ & kWindowBackground) ? QPalette::Base : QPalette::Button);
}

QColor CCustomLabel::TextColor() const
{
    if ((style_ & kOwnColors) && text_.isValid()) return text_;
    return palette().color(QPalette::ButtonText);
}

QRect CCustomLabel::TextRoom() const
{
    // Any frame bit widens the margins: a 40 x 16 label leaves 36 x 14 for text with a frame and
    // 38 x 16 without.
    return (style_ & 0x7) ? rect().adjusted(2, 1, -2, -1) : rect().adjusted(1, 0, -1, 0);
}

std::vector<TextCell> CCustomLabel::TextCells() const
{
    return {{TextRoom(), text(), font()}};
}

void CCustomLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    if (style_ & 0x7) {
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // Raised wins over sunken when both bits are set, and black is left for neither.
        const QColor topLeft = (style_ & kRaised) ? light : (style_ & kSunken) ? dark : QColor(Qt::black);
        const QColor bottomRight = (style_ & kRaised) ? dark : (style_ & kSunken) ? light : QColor(Qt::black);
        const QRect f = r;
        painter.setPen(topLeft);
        painter.drawLine(f.topLeft(), f.topRight());
        painter.drawLine(f.topLeft(), f.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(f.bottomLeft(), f.bottomRight());
        painter.drawLine(f.topRight(), f.bottomRight());
        // Shrinks the fill by the frame's one pixel, as it would otherwise paint over the lines
        // just drawn.
        r.adjust(1, 1, -1, -1);
    }
    painter.fillRect(r, Background());
    painter.setPen(TextColor());
    // Compared as a whole field because 0x300 contains the bit of 0x200; 0x100 falls through to
    // left.
    const unsigned align = style_ & 0x300;
    const Qt::Alignment horizontal = align == 0x200 ? Qt::AlignHCenter : align == 0x300 ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(TextRoom(), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
