/*
 * Draws the coordinate-system previews and their rulers, and turns mouse drags in the X-Y preview
 * into new offsets. The widgets keep no copy of the system table: painting, hit testing and name
 * placing read the dialog's table each time, and a drag hands its result back to the dialog.
 * CSPreviewAxis converts between offsets and pixels in both directions, so SetUp must have run
 * with the strokes before positions mean anything, and it runs again on each resize. Painting and
 * TextCells share NameRooms, which keeps the reported text where it is drawn.
 */
#include "dialogs/setup/CBtnCSXY.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/base/AppProfile.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "shell/app/CWKAV32App.h"

namespace {

constexpr double kDefaultDragResolution = 0.1;
constexpr QRgb kOtherSystems = 0x808080;
constexpr int kCross = 5;         // half the length of a cross's arms
constexpr int kCircle = 6;        // its circle's radius
constexpr int kTickStart = 1;     // the Z preview's ticks, from the left edge
constexpr int kTickEnd = 6;
constexpr int kZNameLeft = 8;
constexpr int kZNameBelow = 5;

QColor SystemColour(bool edited)
{
    return edited ? QColor(Qt::black) : QColor(kOtherSystems);
}

bool IsPositive(double x)
{
    return std::isfinite(x) && x > 0;
}

// Names that would fall on one another (systems at the same place, or near it: on a first start every one stands at
// 0) are moved a line at a time to the nearest free place, trying the first direction (-1 up, +1 down) before the
// other at each distance and staying inside the area, so that each can be read next to its mark. The edited system's
// name is placed first: it stays where it belongs. No name covers a mark.
std::vector<std::pair<int, QRect>> StackNames(std::vector<std::pair<int, QRect>> wanted, int edited, const QRect& area,
                                              int first, const std::vector<QRect>& marks = {})
{
    // With nothing placed yet, only a mark can push the edited system's name from its wanted
    // place. The partition is stable, so the others keep their index order and the layout doesn't
    // change between repaints.
    std::stable_partition(wanted.begin(), wanted.end(), [edited](const auto& w) { return w.first == edited; });
    std::vector<std::pair<int, QRect>> placed;
    for (const auto& [index, room] : wanted) {
        const auto free = [&placed, &marks](const QRect& r) {
            return std::none_of(placed.begin(), placed.end(), [&r](const auto& p) { return p.second.intersects(r); }) &&
                   std::none_of(marks.begin(), marks.end(), [&r](const QRect& m) { return m.intersects(r); });
        };
        QRect chosen = room;
        // As many steps as there are lines in the area: 196 pixels and a line height of 14 give
        // 14. The lower bound of 1 avoids a division by zero for a room without height.
        const int lines = area.height() / std::max(room.height(), 1);
        bool found = free(room);
        for (int distance = 1; !found && distance <= lines; ++distance) {
            // Example with three X-Y systems at one point away from the edges, first = -1: the
            // first name stays, the second goes one line up, and the third finds that line taken
            // and the line below on the mark, so it goes two lines up.
            for (int direction : {first, -first}) {
                const QRect r = room.translated(0, direction * distance * room.height());
                if (area.contains(r) && free(r)) {
                    chosen = r;
                    found = true;
                    break;
                }
            }
        }
        // When no place is free the name keeps its wanted room and overlaps, so that every system
        // still gets an entry.
        placed.emplace_back(index, chosen);
    }
    return placed;
}

}  // namespace

CSPreviewAxis CSPreviewAxis::Make(double stroke, int pixels)
{
    CSPreviewAxis axis;
    axis.pixels = std::max(pixels, 0);
    // Without a usable stroke the minimum, span and scale stay 0 while the pixel count is kept,
    // which is what ToPixel needs to return the middle. A stroke of 10 over 196 pixels gives
    // minimum -10, span 20 and 9.8 pixels per unit, so offset 0 lies at pixel 98.
    if (!IsPositive(stroke)) return axis;
    axis.minimum = -stroke;
    axis.span = 2 * stroke;
    axis.pixelsPerUnit = axis.pixels / axis.span;
    return axis;
}

double CSPreviewAxis::ToPixel(double value) const
{
    if (pixelsPerUnit <= 0) return pixels / 2.0;
    return (value - minimum) * pixelsPerUnit;
}

double CSPreviewAxis::FromPixel(double pixel) const
{
    // Also guards the division below: the scale is 0 for an axis without travel and for an area
    // without pixels.
    if (pixelsPerUnit <= 0) return minimum + span / 2;
    return pixel / pixelsPerUnit + minimum;
}

// Steps count from the minimum, not from 0. With minimum -10, span 20 and resolution 0.1, the
// value 3.27 is 13.27 from the edge, which is cut to 132 steps or 13.2, giving 3.2.
double SnapOffset(double value, double minimum, double span, double resolution)
{
    double distance = value - minimum;
    // A whole number of steps; the small allowance keeps a value that lies on a step (within rounding) on it.
    if (IsPositive(resolution)) distance = std::trunc(distance / resolution + 1e-9) * resolution;
    // Clamped after snapping, so the far edge can be reached even when the span is no whole number
    // of steps: span 20 with resolution 0.3 still gives exactly 20 from the minimum for a pointer
    // beyond it. A span of 0 always gives the minimum.
    return std::clamp(distance, 0.0, std::max(span, 0.0)) + minimum;
}

double ReadDragResolution()
{
    const CWKAV32App* app = CWKAV32App::Instance();
    const AppProfile* profile = app ? app->Profile() : nullptr;
    const double value =
        profile ? profile->GetProfileDouble("Defaults", "CSDragResolution", kDefaultDragResolution)
                : kDefaultDragResolution;
    return IsPositive(value) ? value : kDefaultDragResolution;
}

void DrawPreviewFrame(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    const QRect r = rect.adjusted(0, 0, -1, -1);
    painter.setPen(palette.light().color());
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette.dark().color());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(palette.button().color());
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    // The inset of 2 equals kInset, so the white covers exactly the Area() of both previews;
    // change the two together.
    painter.fillRect(rect.adjusted(2, 2, -2, -2), Qt::white);
}

// --- the X-Y preview ------------------------------------------------------------------------------------------

CBtnCSXY::CBtnCSXY(CDlgSetupCS& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog)
{
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(200, 200);
}

QRect CBtnCSXY::Area() const
{
    return rect().adjusted(kInset, kInset, -kInset, -kInset);
}

// The strokes are kept because the scales depend on the widget's size too: resizeEvent calls this
// again with the same strokes to fit the new area.
void CBtnCSXY::SetUp(double strokeX, double strokeY)
{
    strokeX_ = strokeX;
    strokeY_ = strokeY;
    x_ = CSPreviewAxis::Make(strokeX, Area().width());
    y_ = CSPreviewAxis::Make(strokeY, Area().height());
    update();
}

void CBtnCSXY::resizeEvent(QResizeEvent* event)
{
    SetUp(strokeX_, strokeY_);
    QWidget::resizeEvent(event);
}

QPointF CBtnCSXY::PointOf(double x, double y) const
{
    const QRect area = Area();
    // Widget y grows downwards while offsets grow upwards, so Y is measured back from the bottom.
    // Top plus height is used because QRect::bottom() lies one pixel higher. OffsetsAt must stay
    // the exact inverse, or a dragged origin would drift from the pointer.
    return {area.left() + x_.ToPixel(x), area.top() + area.height() - y_.ToPixel(y)};
}

std::pair<double, double> CBtnCSXY::OffsetsAt(QPointF point) const
{
    const QRect area = Area();
    return {x_.FromPixel(point.x() - area.left()), y_.FromPixel(area.top() + area.height() - point.y())};
}

int CBtnCSXY::SystemAt(QPointF point) const
{
    int found = -1;
    double best = kHitRadius;
    for (int i = 0; i < dialog_.UserSystemCount(); ++i) {
        const Vector4& offsets = dialog_.table[static_cast<std::size_t>(i)];
        const QPointF at = PointOf(offsets[0], offsets[1]);
        const double distance = std::hypot(at.x() - point.x(), at.y() - point.y());
        // The radius is the first distance to beat. Equal distances go to the later system, so
        // with all origins at one point a click picks the one with the highest index.
        if (distance <= best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

QRect CBtnCSXY::NameRoom(const QString& name, QPointF point) const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(name);
    const QRect area = Area();
    // Centred above the circle, kept inside the picture near its edges.
    int left = static_cast<int>(std::lround(point.x())) - width / 2;
    // std::clamp needs an upper bound no lower than the lower one; the inner max ensures this for
    // a name wider than the area, which then starts at the left edge.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - width));
    // The name ends one pixel above the circle, so it normally doesn't touch its own mark. Near
    // the top edge the clamp below can push it onto the mark, and StackNames then looks for
    // another place.
    int top = static_cast<int>(std::lround(point.y())) - kCircle - 1 - metrics.height();
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - metrics.height()));
    return {left, top, width, metrics.height()};
}

std::vector<std::pair<int, QRect>> CBtnCSXY::NameRooms() const
{
    std::vector<std::pair<int, QRect>> wanted;
    std::vector<QRect> marks;
    for (int i = 0; i < dialog_.UserSystemCount(); ++i) {
        const Vector4& offsets = dialog_.table[static_cast<std::size_t>(i)];
        const QPointF at = PointOf(offsets[0], offsets[1]);
        wanted.emplace_back(i, NameRoom(dialog_.SystemName(i), at));
        marks.push_back(QRectF(at - QPointF(kCircle, kCircle), QSizeF(2 * kCircle, 2 * kCircle)).toAlignedRect());
    }
    return StackNames(std::move(wanted), dialog_.EditingIndex(), Area(), -1, marks);
}

void CBtnCSXY::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawPreviewFrame(painter, rect(), palette());
    // Marks at the ends of the travel reach past the area; the clip keeps them off the frame.
    painter.setClipRect(Area());
    painter.setRenderHint(QPainter::Antialiasing);
    // The others first, so that the one being edited is drawn over them.
    const int editing = dialog_.EditingIndex();
    const auto names = NameRooms();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [i, room] : names) {
            // Pass 0 skips the edited system and pass 1 skips all the others.
            if ((i == editing) != (pass == 1)) continue;
            const Vector4& offsets = dialog_.table[static_cast<std::size_t>(i)];
            const QPointF at = PointOf(offsets[0], offsets[1]);
            painter.setPen(SystemColour(i == editing));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(at - QPointF(kCross, 0), at + QPointF(kCross, 0));
            painter.drawLine(at - QPointF(0, kCross), at + QPointF(0, kCross));
            painter.drawEllipse(at, kCircle, kCircle);
            painter.drawText(room, Qt::AlignCenter, dialog_.SystemName(i));
        }
}

std::vector<TextCell> CBtnCSXY::TextCells() const
{
    std::vector<TextCell> cells;
    for (const auto& [i, room] : NameRooms()) cells.push_back({room.intersected(Area()), dialog_.SystemName(i), font()});
    return cells;
}

void CBtnCSXY::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int system = SystemAt(event->position());
    // The drag starts only if the dialog accepts the selection, since the later moves and the
    // Escape undo act on the dialog's edited system.
    if (system < 0 || !dialog_.SelectSystem(system)) return;
    dragging_ = true;
    pressOffsets_ = dialog_.table[static_cast<std::size_t>(system)];
    pressPoint_ = event->position();
    // The grab keeps moves and the release coming when the pointer leaves the widget, where
    // SnapOffset holds the values at the edge. The focus is needed for Escape to reach
    // keyPressEvent.
    grabMouse();
    setFocus(Qt::MouseFocusReason);
}

void CBtnCSXY::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    // Uses the pointer's position, not its movement since the press: an origin gripped 3 pixels
    // off centre jumps to the pointer, then snaps, at the first move.
    auto [x, y] = OffsetsAt(event->position());
    x = SnapOffset(x, x_.minimum, x_.span, resolution_);
    y = SnapOffset(y, y_.minimum, y_.span, resolution_);
    if (event->modifiers() & Qt::ShiftModifier) {
        // Only along the axis the mouse moved more since the press: the other keeps its value exactly.
        const QPointF moved = event->position() - pressPoint_;
        // Decided anew at each move from the whole way since the press, so the held axis can
        // change during a drag. For 12 pixels across and 5 up, Y is held; a tie also holds Y. The
        // held value is the one from the press, unsnapped.
        if (std::fabs(moved.x()) >= std::fabs(moved.y()))
            y = pressOffsets_[1];
        else
            x = pressOffsets_[0];
    }
    dialog_.MoveEditedSystem(x, y);
}

void CBtnCSXY::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag leaves the drag running.
    if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    EndDrag();
    dialog_.setFocus(Qt::OtherFocusReason);
}

void CBtnCSXY::keyPressEvent(QKeyEvent* event)
{
    if (dragging_ && event->key() == Qt::Key_Escape) {
        // The drag ends before the offsets go back, so moves made with the button still down no
        // longer change the system. The whole vector from the press is restored, not just X and Y.
        EndDrag();
        dialog_.SetEditedOffsets(pressOffsets_);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CBtnCSXY::EndDrag()
{
    dragging_ = false;
    releaseMouse();
}

// --- the Z preview ----------------------------------------------------------------------------------------------

CBtnCSZ::CBtnCSZ(CDlgSetupCS& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog)
{
    setMinimumSize(kZNameLeft + fontMetrics().horizontalAdvance("U88") + 8, 200);
}

QRect CBtnCSZ::Area() const
{
    return rect().adjusted(CBtnCSXY::kInset, CBtnCSXY::kInset, -CBtnCSXY::kInset, -CBtnCSXY::kInset);
}

void CBtnCSZ::SetUp(double strokeZ)
{
    strokeZ_ = strokeZ;
    z_ = CSPreviewAxis::Make(strokeZ, Area().height());
    update();
}

void CBtnCSZ::resizeEvent(QResizeEvent* event)
{
    SetUp(strokeZ_);
    QWidget::resizeEvent(event);
}

double CBtnCSZ::TickY(double z) const
{
    // Measured from -Stroke at the bottom edge, as the ruler beside it runs: a system below 0 stays in the picture.
    const QRect area = Area();
    return area.top() + area.height() - z_.ToPixel(z);
}

QRect CBtnCSZ::NameRoom(const QString& name, double y) const
{
    const QFontMetrics metrics(font());
    const QRect area = Area();
    // Puts the text's baseline 5 pixels below the tick, so the name stands beside it: with an
    // ascent of 12 the text starts 7 pixels above the tick.
    int top = static_cast<int>(std::lround(y)) + kZNameBelow - metrics.ascent();
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - metrics.height()));
    return {area.left() + kZNameLeft, top, metrics.horizontalAdvance(name), metrics.height()};
}

std::vector<std::pair<int, QRect>> CBtnCSZ::NameRooms() const
{
    std::vector<std::pair<int, QRect>> wanted;
    for (int i = 0; i < dialog_.UserSystemCount(); ++i)
        wanted.emplace_back(i, NameRoom(dialog_.SystemName(i), TickY(dialog_.table[static_cast<std::size_t>(i)][2])));
    // Tries downwards first. No marks are passed because the names start at 8 pixels, right of the
    // ticks, which end at 6.
    return StackNames(std::move(wanted), dialog_.EditingIndex(), Area(), 1);
}

void CBtnCSZ::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawPreviewFrame(painter, rect(), palette());
    painter.setClipRect(Area());
    const int editing = dialog_.EditingIndex();
    const auto names = NameRooms();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [i, room] : names) {
            if ((i == editing) != (pass == 1)) continue;
            const double y = TickY(dialog_.table[static_cast<std::size_t>(i)][2]);
            painter.setPen(SystemColour(i == editing));
            painter.drawLine(QPointF(Area().left() + kTickStart, y), QPointF(Area().left() + kTickEnd, y));
            painter.drawText(room, Qt::AlignLeft | Qt::AlignTop, dialog_.SystemName(i));
        }
}

std::vector<TextCell> CBtnCSZ::TextCells() const
{
    std::vector<TextCell> cells;
    for (const auto& [i, room] : NameRooms()) cells.push_back({room.intersected(Area()), dialog_.SystemName(i), font()});
    return cells;
}

// --- the rulers -------------------------------------------------------------------------------------------------

CBtnCSLabel::CBtnCSLabel(Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    if (orientation == kHorizontal)
        setFixedHeight(12);
    else
        setFixedWidth(12);
}

void CBtnCSLabel::SetRange(double minimum, double maximum, double step)
{
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    update();
}

int CBtnCSLabel::Length() const
{
    // The two pixels are the one-pixel inset at either end, so position 0 and Length() - 1 fall on
    // the first and last pixel of the base line drawn in paintEvent.
    return (orientation_ == kHorizontal ? width() : height()) - 2;
}

std::vector<int> CBtnCSLabel::TickPositions() const
{
    std::vector<int> ticks;
    const int length = Length();
    // Returns no ticks for an empty or unusable range, which also protects the division by the
    // range; paintEvent then draws the base line alone.
    if (length <= 1 || !std::isfinite(minimum_) || !std::isfinite(maximum_) || maximum_ <= minimum_) return ticks;
    const double range = maximum_ - minimum_;
    const auto at = [&](double value) {
        return static_cast<int>(std::lround((value - minimum_) / range * (length - 1)));
    };
    ticks.push_back(0);
    // The step grows tenfold until the ticks between the ends lie at least 3 pixels apart.
    double step = IsPositive(step_) ? step_ : range;
    while (range / step * 3 > length) step *= 10;
    // Starts at the first multiple of the step above the minimum; the multiples count from 0, not
    // from the minimum. For -10 to 10, step 0.1 and length 196, the step grows to 1 and the inner
    // ticks run from -9 to 9. The small margins drop a multiple that meets an end within rounding,
    // as the ends have their own ticks.
    for (double value = std::floor(minimum_ / step + 1) * step; value < maximum_ - step * 1e-9; value += step)
        if (value > minimum_ + step * 1e-9) ticks.push_back(at(value));
    ticks.push_back(length - 1);
    return ticks;
}

void CBtnCSLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const bool horizontal = orientation_ == kHorizontal;
    const int across = horizontal ? inside.height() : inside.width();
    const int middle = (horizontal ? inside.top() : inside.left()) + across / 2;
    const int from = (horizontal ? inside.top() : inside.left()) + 2;
    const int to = (horizontal ? inside.bottom() : inside.right()) - 2;
    if (horizontal)
        painter.drawLine(inside.left(), middle, inside.right(), middle);
    else
        painter.drawLine(middle, inside.top(), middle, inside.bottom());
    // Vertical ticks count from the bottom, the same way round as the previews' offsets.
    for (int tick : TickPositions()) {
        if (horizontal)
            painter.drawLine(inside.left() + tick, from, inside.left() + tick, to);
        else
            painter.drawLine(from, inside.bottom() - tick, to, inside.bottom() - tick);
    }
}
