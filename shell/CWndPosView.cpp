/*
 * Shows axis positions as fixed-width text rows that are refreshed ten times a second. The view
 * registers a client with the position server; each timer tick takes that client's change bits,
 * formats the affected rows with FormatPositionRow() and repaints only the characters that differ.
 * resizeEvent() picks the font and with it the cell size that CellRect() and painting rely on.
 * Without a registered client the rows keep their letters and no values appear.
 */
#include "shell/CWndPosView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/context/CPosClient.h"
#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"

namespace {

// Indexed by slot. Slot 3 is shown in degrees, so its decimals are the same in both tables and its
// scale is 1.
constexpr std::array<int32_t, 4> kInchDecimals{4, 4, 4, 2};
constexpr std::array<int32_t, 4> kMetricDecimals{3, 3, 3, 2};
// Changes of units, coordinate systems and offsets touch every row.
constexpr uint32_t kAllRowsBits = 0x3F00;

}  // namespace

// The lower bound matters to FormatPositionRow(), which writes at columns counted back from the
// width and does not check for room.
int PositionDisplayWidth(int setting)
{
    return std::clamp(setting, 10, 15);
}

// Fills the row from the right: unit, blank, decimals, point, whole digits, sign. At width 12,
// -1.23456 inches in slot 0 with 4 decimals becomes -123456 with one extra digit, is rounded to
// 12346 and gives "X -1.2346 in".
std::string FormatPositionRow(char letter, int slot, double value, int decimals, double scale, bool inch, int width)
{
    std::string row(static_cast<size_t>(width), ' ');
    row[0] = letter;
    const char* unit = slot == 3 ? "deg" : inch ? "in" : "mm";
    const int unitLength = slot == 3 ? 3 : 2;
    row.replace(static_cast<size_t>(width - unitLength), static_cast<size_t>(unitLength), unit);
    // The nudge keeps binary fractions such as 0.0006 from truncating a whole step short.
    const double scaled = std::pow(10.0, decimals + 1) * value * scale;
    long long v = static_cast<long long>(scaled + (scaled < 0 ? -1e-7 : 1e-7));
    // The extra digit decides the sign, so a value that rounds to zero gets no minus. With 4
    // decimals -0.00005 gives v = -5 and shows 0.0000, while -0.00006 gives -6 and shows -0.0001.
    const bool negative = v < -5;
    if (negative) v = -v;
    long long n = (v + 5) / 10;
    int at = width - unitLength - 2;  // the last digit, in front of the blank before the unit
    // Comes to column 2 for either unit length; the loop below stops there, so a long number
    // cannot run over the letter in column 0.
    const int first = at - (slot == 3 ? width - 6 : width - 5) + 1;  // leftmost position digits may use
    for (int d = 0; d < decimals; ++d, n /= 10) row[static_cast<size_t>(at--)] = static_cast<char>('0' + n % 10);
    row[static_cast<size_t>(at--)] = '.';
    // Runs at least once, so that a value below 1 still has a 0 in front of the point.
    do {
        row[static_cast<size_t>(at--)] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0 && at >= first);
    if (negative && at >= 1) row[static_cast<size_t>(at)] = '-';
    return row;
}

CWndPosView::CWndPosView(MachineContext* context, int width, QWidget* parent)
    : QWidget(parent), context_(context), width_(PositionDisplayWidth(width))
{
    setObjectName("PositionView");
    setToolTip("Position");
    const char letters[kSlots] = {'X', 'Y', 'Z', 'A'};
    for (int s = 0; s < kSlots; ++s) {
        rows_[s].fill(' ');
        rows_[s][0] = context && s < context->axisCount ? static_cast<char>(context->axes[s].letter) : letters[s];
    }
    font_ = QFont("Monospace");
    font_.setStyleHint(QFont::TypeWriter);
    font_.setBold(true);
    if (context_ && context_->positionServer) {
        auto* client = new CPosClient;
        const CPosClient::Position inchScale{1.0, 1.0, 1.0, 1.0};
        const CPosClient::Position metricScale{25.4, 25.4, 25.4, 1.0};
        if (context_->positionServer->AddClient(client, context_->axisCount, 0, kInchDecimals, kMetricDecimals,
                                                inchScale, metricScale))
            client_ = client;
        else
            delete client;
    }
    OnPositionsChanged();
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CWndPosView::OnPositionsChanged);
    timer_.start();
}

CWndPosView::~CWndPosView()
{
    Detach();
}

// May be called more than once, as the destructor does after an earlier call: the cleared pointer
// prevents a second Close() and makes OnPositionsChanged() return at once.
void CWndPosView::Detach()
{
    timer_.stop();
    if (client_) client_->Close();
    client_ = nullptr;
}

void CWndPosView::OnPositionsChanged()
{
    if (!client_ || !context_ || !context_->positionServer) return;
    const uint32_t changes = client_->TakeChanges();
    // The low eight bits name single rows, so 0x0004 refreshes slot 2 alone; a bit of
    // kAllRowsBits, such as 0x0100, refreshes all.
    const uint32_t rows = (changes & kAllRowsBits) ? 0xFF : (changes & 0xFF);
    if (!rows) return;
    const PositionServer::Values values = context_->positionServer->GetValues();
    const bool inch = values.units == 1;
    const auto& decimals = inch ? kInchDecimals : kMetricDecimals;
    for (int s = 0; s < kSlots && s < context_->axisCount; ++s) {
        if (!(rows & (1u << s))) continue;
        // Positions are held in inches, so the linear axes are multiplied by 25.4 for millimetres;
        // degrees are left alone.
        const double scale = s == 3 ? 1.0 : inch ? 1.0 : 25.4;
        // The letter set by the constructor is passed back in from column 0, so rewriting a row
        // keeps it.
        const std::string text =
            FormatPositionRow(rows_[s][0], s, values.positions[s] - values.offsets[s], decimals[s], scale, inch, width_);
        int changed = 0;
        for (int c = 0; c < width_; ++c) {
            if (rows_[s][c] == text[static_cast<size_t>(c)]) continue;
            rows_[s][c] = text[static_cast<size_t>(c)];
            ++changed;
            update(CellRect(s, c));
        }
        lastChanged_[s] = changed;
    }
}

QRect CWndPosView::CellRect(int slot, int column) const
{
    return QRect(3 + column * charWidth_, 3 + slot * (lineHeight_ + 2), charWidth_, lineHeight_);
}

void CWndPosView::resizeEvent(QResizeEvent*)
{
    const int rows = context_ ? std::max<int>(context_->axisCount, 1) : kSlots;
    // Each row needs 2 pixels of spacing and 4 of margin: 100 pixels for 4 axes leave 25 - 2 - 4 =
    // 19. The size never goes below 8, even where the row does not fit.
    int pixels = std::max(8, height() / rows - 2 - 4);
    // A window wider than high keeps that height; a narrow one takes the size at which a whole row fits.
    QFont probe = font_;
    while (pixels > 8) {
        probe.setPixelSize(pixels);
        if (QFontMetrics(probe).horizontalAdvance("ABC") / 3 * width_ <= width() - 6) break;
        --pixels;
    }
    if (pixels != font_.pixelSize()) {
        font_.setPixelSize(pixels);
        const QFontMetrics metrics(font_);
        lineHeight_ = metrics.height();
        charWidth_ = std::max(1, metrics.horizontalAdvance("ABC") / 3);
        update();
    }
}

void CWndPosView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(palette().color(QPalette::ButtonText));
    const int rows = context_ ? std::min<int>(context_->axisCount, kSlots) : kSlots;
    for (int s = 0; s < rows; ++s) {
        // The strip begins 2 pixels above the text and ends 2 below. With a line height of 20, row
        // 0 has text at 3 to 22 and row 1 is filled from 23, so filling a row does not cut into
        // the one above.
        const QRect line(1, 1 + s * (lineHeight_ + 2), width() - 2, lineHeight_ + 4);
        painter.fillRect(line, palette().color(QPalette::Window));
        for (int c = 0; c < width_; ++c)
            painter.drawText(CellRect(s, c), Qt::AlignCenter, QString(QChar::fromLatin1(rows_[s][c])));
    }
}

void CWndPosView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The handler is optional; it learns whether Shift was held.
    if (doubleClicked) doubleClicked(event->modifiers() & Qt::ShiftModifier);
}
