/*
 * Shows each axis position as a row of characters on a fixed grid of columns. The constructor
 * registers a client with the position server, and a 100 ms timer then drives OnPositionsChanged,
 * which formats the affected rows with FormatPositionRow, compares them with the stored characters
 * and repaints the columns that differ. A row that changed is also passed on through
 * axisTextChanged. CellRect and DrawRow both place characters by charWidth_, which FitRowFont sets
 * anew on each resize. After Detach the rows keep their last text.
 */
#include "shell/displays/CWndPosView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/context/CPosClient.h"
#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "shell/base/ShellStrings.h"

namespace {

// One entry per slot; the rotary slot has two decimals in both units. The same tables go to
// AddClient and to the formatter, so both work with equal decimals.
constexpr std::array<int32_t, 4> kInchDecimals{4, 4, 4, 2};
constexpr std::array<int32_t, 4> kMetricDecimals{3, 3, 3, 2};
// Changes of units, coordinate systems and offsets touch every row.
constexpr uint32_t kAllRowsBits = 0x3F00;
// Readable at the least; as large as the row allows.
constexpr double kRowMinPoints = 8.0;
constexpr double kRowMaxPoints = 40.0;

int AxisCount(const MachineContext* context)
{
    // At least one row, and no more than the kSlots rows the arrays hold.
    return context ? std::clamp<int>(context->axisCount, 1, CWndPosView::kSlots) : 3;
}

// The rotary axis's degrees per unit of its position.
double RotaryScale(const MachineContext* context)
{
    return context && context->degreesPerUnit > 0 ? context->degreesPerUnit : 50.0;
}

}  // namespace

int PositionDisplayWidth(int setting)
{
    // The upper limit stays below kMaxWidth, the size of a stored row; the lower one leaves room
    // for digits between the letter and the unit.
    return std::clamp(setting, 10, 15);
}

// For 'X', 1.0, 4 decimals, scale 1 and width 12, last is 8 and v is 100000, one digit more than
// is shown. Rounding gives n = 10000, the digits become "1.0000", and they fill columns 3 to 8.
std::string FormatPositionRow(char letter, int slot, double value, int decimals, double scale, bool inch, int width)
{
    std::string row(static_cast<size_t>(width), ' ');
    row[0] = letter;
    const char* unit = slot == 3 ? "deg" : inch ? "in" : "mm";
    const int unitLength = slot == 3 ? 3 : 2;
    row.replace(static_cast<size_t>(width - unitLength), static_cast<size_t>(unitLength), unit);
    const int last = width - unitLength - 2;  // the last digit, in front of the blank before the unit
    decimals = std::clamp(decimals, 0, 9);
    // The nudge keeps binary fractions such as 0.0006 from truncating a whole step short.
    const double scaled = std::pow(10.0, decimals + 1) * value * scale;
    // Infinity, NaN and values beyond the range of long long must not reach the conversion, whose
    // result would be undefined; they end up as "#".
    if (std::isfinite(scaled) && std::fabs(scaled) < 9e18) {
        const long long v = static_cast<long long>(scaled + (scaled < 0 ? -1e-7 : 1e-7));
        // A value whose digits need more room than the row has between its letter and its unit is shown with fewer
        // decimals, as a whole number at the least: dropping leading digits would show a smaller number, and one
        // that reads as plausible (1000000 as 00.0000).
        long long divisor = 10;
        // Each decimal given up makes the divisor ten times larger, and the continue below still
        // runs that step. With width 12, 1000000 needs 12 characters at four decimals and 9 at
        // one, but only 8 are free, so it is shown as "1000000".
        for (int shown = decimals; shown >= 0; --shown, divisor *= 10) {
            const long long half = divisor / 2;
            // A small negative value that rounds to zero gets no minus sign, so "-0.000" does not
            // appear.
            const bool negative = v < -half;  // rounds half up: -0.0005 shows 0.000 at three decimals
            long long n = ((negative ? -v : v) + half) / divisor;
            std::string digits;
            for (int d = 0; d < shown; ++d, n /= 10) digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
            if (shown > 0) digits.insert(digits.begin(), '.');
            // Runs at least once, so a value below 1 still has a 0 before its point.
            do {
                digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
                n /= 10;
            } while (n != 0);
            if (negative) digits.insert(digits.begin(), '-');
            if (static_cast<int>(digits.size()) > last) continue;
            // Right-aligned to column last. As there are at most last digits, the letter in column
            // 0 is never overwritten.
            row.replace(static_cast<size_t>(last + 1) - digits.size(), digits.size(), digits);
            return row;
        }
    }
    // Too large for the row even as a whole number: marks that nobody takes for a number.
    row.replace(1, static_cast<size_t>(last), static_cast<size_t>(last), '#');
    return row;
}

CWndPosView::CWndPosView(MachineContext* context, int width, QWidget* parent)
    : CWndListView(AxisCount(context), kDeleteItself | kSunkenRows, parent), context_(context),
      width_(PositionDisplayWidth(width)), axes_(AxisCount(context))
{
    setObjectName("PositionView");
    const char letters[kSlots] = {'X', 'Y', 'Z', 'A'};
    for (int s = 0; s < kSlots; ++s) {
        rows_[s].fill(' ');
        rows_[s][0] = context && s < context->axisCount ? static_cast<char>(context->axes[s].letter) : letters[s];
    }
    font_ = QFont("Monospace");
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    font_.setBold(true);
    if (context_ && context_->positionServer) {
        // If the server accepts the client it owns it; if it refuses, the client is deleted here
        // and client_ stays null, which makes OnPositionsChanged return at once.
        auto* client = new CPosClient;
        const double r = RotaryScale(context_);
        const CPosClient::Position inchScale{1.0, 1.0, 1.0, r};
        const CPosClient::Position metricScale{25.4, 25.4, 25.4, r};
        if (context_->positionServer->AddClient(client, context_->axisCount, 0, kInchDecimals, kMetricDecimals,
                                                inchScale, metricScale))
            client_ = client;
        else
            delete client;
    }
    // Has to precede the first update, because CellRect needs the fitted charWidth_.
    FitRowFont();
    // Fills the rows without waiting for the first tick. No axisTextChanged can be set yet; a
    // listener attached later can read these texts with RowText.
    OnPositionsChanged();
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CWndPosView::OnPositionsChanged);
    timer_.start();
}

CWndPosView::~CWndPosView()
{
    Detach();
}

void CWndPosView::Detach()
{
    timer_.stop();
    if (client_) client_->Close();
    // Clearing the pointer makes a second call harmless, such as the destructor's after an
    // explicit Detach. The client is closed but not deleted, since it is not owned here.
    client_ = nullptr;
}

void CWndPosView::OnPositionsChanged()
{
    if (!client_ || !context_ || !context_->positionServer) return;
    const uint32_t changes = client_->TakeChanges();
    // The low eight bits name single rows: 0x0005 means slots 0 and 2, while 0x0105 also has a bit
    // of the upper group and means every row.
    const uint32_t rows = (changes & kAllRowsBits) ? 0xFF : (changes & 0xFF);
    if (!rows) return;
    const PositionServer::Values values = context_->positionServer->GetValues();
    const bool inch = values.units == 1;
    const auto& decimals = inch ? kInchDecimals : kMetricDecimals;
    for (int s = 0; s < axes_; ++s) {
        if (!(rows & (1u << s))) continue;
        // Linear positions arrive in inches, so 2.0 is shown as 50.800 in metric. The rotary
        // factor does not depend on the unit.
        const double scale = s == 3 ? RotaryScale(context_) : inch ? 1.0 : 25.4;
        const std::string text =
            FormatPositionRow(rows_[s][0], s, values.positions[s] - values.offsets[s], decimals[s], scale, inch, width_);
        int changed = 0;
        for (int c = 0; c < width_; ++c) {
            if (rows_[s][c] == text[static_cast<size_t>(c)]) continue;
            rows_[s][c] = text[static_cast<size_t>(c)];
            ++changed;
            update(CellRect(s, c));
        }
        // Set to 0 as well when a row was formatted again but came out the same. The callback
        // follows once the whole row is stored, so RowText already gives the new text inside it.
        lastChanged_[s] = changed;
        if (changed && axisTextChanged) axisTextChanged(s, QString::fromStdString(text));
    }
}

QRect CWndPosView::CellRect(int slot, int column) const
{
    const QRect room = GetRowRect(slot);
    return QRect(room.left() + column * charWidth_, room.top(), charWidth_, room.height());
}

void CWndPosView::FitRowFont()
{
    const QString widest(width_, QChar('8'));
    std::vector<std::pair<QString, QRect>> rooms;
    for (int s = 0; s < axes_; ++s) rooms.emplace_back(widest, GetRowRect(s));
    font_ = FitFont(font_, rooms, kRowMinPoints, kRowMaxPoints);
    // The average of three letters, rounded down to whole pixels; at least 1, so that columns
    // never collapse.
    charWidth_ = std::max(1, QFontMetrics(font_).horizontalAdvance("ABC") / 3);
}

std::vector<TextCell> CWndPosView::TextCells() const
{
    std::vector<TextCell> cells;
    for (int s = 0; s < axes_; ++s) {
        const QRect room = GetRowRect(s);
        cells.push_back({room, QString::fromStdString(RowText(s)), font_});
    }
    return cells;
}

// With characters 10 wide and 20 high, 12 columns and 3 axes need 10 * 12 + 8 = 128 by 3 * 26 + 2
// = 80 pixels.
QSize CWndPosView::RowsSize(double points) const
{
    QFont font = font_;
    font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    // The rows' digits, the frames (2 pixels each side of a sunken row) and the window's border.
    return QSize(metrics.horizontalAdvance("ABC") / 3 * width_ + 8, axes_ * (metrics.height() + 6) + 2);
}

QSize CWndPosView::sizeHint() const
{
    return RowsSize(14.0);
}

QSize CWndPosView::minimumSizeHint() const
{
    return RowsSize(kRowMinPoints);
}

void CWndPosView::resizeEvent(QResizeEvent* event)
{
    CWndListView::resizeEvent(event);
    // A new charWidth_ moves every column, so the whole window is repainted and not just changed
    // characters.
    FitRowFont();
    update();
}

void CWndPosView::DrawRow(QPainter& painter, const QRect& row, int index)
{
    painter.fillRect(row, palette().color(QPalette::Button));
    painter.setFont(font_);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setClipRect(row);
    const QFontMetrics metrics(font_);
    // drawText with a point takes the baseline, not the top. In a row 30 high, text 20 high with
    // an ascent of 16 has its baseline 21 pixels below the row's top.
    const int baseline = row.top() + (row.height() - metrics.height()) / 2 + metrics.ascent();
    // Characters are drawn one by one, because a string drawn whole could drift from the columns
    // CellRect reports for repainting.
    for (int c = 0; c < width_; ++c)
        painter.drawText(QPoint(row.left() + c * charWidth_, baseline), QString(QChar::fromLatin1(rows_[index][c])));
    painter.setClipping(false);
}

int CWndPosView::ToolIdAt(const QPoint&) const
{
    return 32856;  // "Position Window.  Hold Ctrl key to reposition window.\nPosition"
}

void CWndPosView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (doubleClicked) doubleClicked(event->modifiers() & Qt::ShiftModifier);
}

void CWndPosView::contextMenuEvent(QContextMenuEvent* event)
{
    // "Position Popup" without "&Dockable".
    if (!Bar()) return;
    std::unique_ptr<QMenu> menu(Bar()->MakeContextMenu(this));
    menu->exec(event->globalPos());
}

CWndPos::CWndPos(QMainWindow* frame) : CDockFloat(Str(2198), frame)
{
    SetHideId(32868);
}

bool CWndPos::CreatePositionView(MachineContext* context, int width)
{
    view_ = new CWndPosView(context, width);
    // If the bar cannot be created, the parentless view is deleted here and View() returns null.
    if (!Create(view_, 59400)) {
        delete view_;
        view_ = nullptr;
        return false;
    }
    return true;
}
