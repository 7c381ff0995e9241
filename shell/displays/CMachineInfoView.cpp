/*
 * Keeps the state of a program run as ready-made text and draws it in six rows: value cells with
 * axis texts beside them, a timer, and three program lines. The notification methods format a
 * value, store it and ask for a repaint; painting draws the stored texts, after BeginPaintRows has
 * brought the program lines up to date. PlacesFor turns a window size into rectangles for drawing,
 * font fitting, size hints and tip lookup alike, so these agree on where everything lies. The font
 * is fitted to the widest expected texts instead of the current ones, so it changes with the
 * window and not with the values.
 */
#include "shell/displays/CMachineInfoView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFrame>
#include <memory>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/language/ProgramText.h"
#include "lathe/LatheTools.h"
#include "shell/base/ShellStrings.h"

namespace {

constexpr int kRows = 6;
// The last row is three lines high for the three program lines. The spans add up to 8, the number
// of line heights SizeAt reckons with.
constexpr std::uint8_t kSpans[kRows] = {1, 1, 1, 1, 1, 3};
constexpr double kInfoMinPoints = 7.0;
constexpr double kInfoMaxPoints = 14.0;
// The least size an axis text too wide for its room is drawn at: a full row is at most a few percent wider than the
// digits its room is sized for, a row of "#" a quarter wider.
constexpr double kAxisLeastPoints = 5.0;
// The widest text each cell may have to hold.
const char* const kWidestValues[8] = {"20", "8.8888", "*RAPID*", "88888.8", "*888", "Work", "888888", "888888"};
// Area tips: the cells, the timer row, the program lines, the axis texts, elsewhere.
constexpr int kCellTips[8] = {32835, 32836, 32837, 32838, 32839, 32843, 32840, 32841};

// Minutes of the part are not wrapped into hours: 3700 seconds show as 61:40. A total of 3725, a
// part of 65 and 2 parts give "Time 01:05  :  (2) Parts in 01:02:05".
QString PartTimerText(long total, long part, long parts)
{
    if (parts > 0)
        return QString::asprintf("Time %02ld:%02ld  :  (%ld) Parts in %02ld:%02ld:%02ld", part / 60, part % 60, parts,
                                 total / 3600, total / 60 % 60, total % 60);
    return QString::asprintf("Part Time %02ld:%02ld", part / 60, part % 60);
}

}  // namespace

CMachineInfoView::CMachineInfoView(MachineContext* context, bool lathe, int positionWidth, QWidget* parent)
    : CWndListView(kRows, kNoBackground, parent), CInfoDisplay(kInterestMask), context_(context), lathe_(lathe),
      positionWidth_(positionWidth)
{
    setObjectName("MachineInfo");
    SetRowSpans(kSpans);
    QString description = lathe ? QString("Tool,TlSpec,Feed,Spindle,Pass,Coord,Block,of") : Str(2243);
    if (description.isEmpty()) description = "Tool,TDiam,Feed,Spindle,Pass,Coord,Block,of";
    const QStringList names = description.split(',');
    // A short list is reported but not fatal: the loop below leaves the missing names empty, so
    // all eight entries can be used.
    if (names.size() < 8) Operator().MessageBox({"Invalid MachineInfo Desc Rsrc", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    for (int i = 0; i < 8; ++i) names_[static_cast<std::size_t>(i)] = i < names.size() ? names[i] : QString();
    font_ = font();
    // The size is measured from names_ and font_, so both must be set by now. A hidden widget gets
    // its resize event only when it is shown, hence the explicit fit after this.
    resize(sizeHint());
    FitTextFont();
}

int CMachineInfoView::AxisRows() const
{
    // Four is the limit because axes_ and the rows with an axis box have four places.
    return context_ ? std::clamp<int>(context_->axisCount, 0, 4) : 3;
}

// Rows 0 to 3 each hold cells 2r and 2r+1 and then the axis box. For a width of 240 and a row
// starting at x = 1, e is 78 and half is 39; the second value box starts at 120 and is 35 wide, so
// g is 155 and x goes from 165 to 168, leaving an axis box 69 wide.
CMachineInfoView::Places CMachineInfoView::PlacesFor(const QSize& size) const
{
    Places p;
    const int w = size.width();
    const int e = w / 3 - 2;
    const int half = e / 2;
    for (int r = 0; r < 4; ++r) {
        const QRect row = RowRectFor(r, size);
        const int top = row.top(), h = row.height();
        p.name[2 * r] = QRect(row.left() + 2, top, half - 2, h);
        p.value[2 * r] = QRect(row.left() + half + 2, top, half - 4, h);
        p.name[2 * r + 1] = QRect(row.left() + e, top, half, h);
        p.value[2 * r + 1] = QRect(row.left() + w / 3 + half, top, half - 4, h);
        // Left plus width is one past the last pixel, which QRect::right() would not give.
        const int g = p.value[2 * r + 1].left() + p.value[2 * r + 1].width();
        int x = g + 10;
        // The gap before the axis box widens by a quarter of what g exceeds 143. The test is the
        // same as g > 143, so the addition is never negative.
        if (x > 153) x += (g - 143) / 4;
        // In a narrow window the width stops at 0 instead of going negative, and DrawRow leaves
        // out a box of width 0.
        p.axis[static_cast<std::size_t>(r)] = QRect(x, top, std::max(0, w - 3 - x), h);
    }
    p.timer = RowRectFor(4, size);
    const QRect lines = RowRectFor(5, size);
    const int lineHeight = LineHeightFor(size.height());
    for (int i = 0; i < 3; ++i)
        p.line[static_cast<std::size_t>(i)] =
            QRect(lines.left() + 2, lines.top() + i * lineHeight, lines.width() - 4, lineHeight);
    return p;
}

namespace {

// The text room inside a sunken frame.
QRect Inside(const QRect& frame)
{
    return frame.adjusted(3, 1, -2, -1);
}

}  // namespace

std::vector<std::pair<QString, QRect>> CMachineInfoView::FitRooms(const Places& p) const
{
    std::vector<std::pair<QString, QRect>> rooms;
    for (int c = 0; c < 8; ++c) {
        rooms.emplace_back(names_[static_cast<std::size_t>(c)], p.name[static_cast<std::size_t>(c)]);
        QString widest = QString::fromLatin1(kWidestValues[c]);
        // On a lathe OnTool puts only "TRC" or "TSC" in this cell, so no room for a diameter is
        // needed.
        if (lathe_ && c == 1) widest = "TRC";
        rooms.emplace_back(widest, Inside(p.value[static_cast<std::size_t>(c)]));
    }
    for (int r = 0; r < AxisRows(); ++r)
        rooms.emplace_back(QString(positionWidth_, QChar('8')), Inside(p.axis[static_cast<std::size_t>(r)]));
    // These numbers fill every field of the timer text: 359999 seconds are 99:59:59 and 3599 are
    // 59:59.
    rooms.emplace_back(PartTimerText(359999, 3599, 9999), p.timer);
    // Program lines count only by their height here; one that is too wide is cut with an ellipsis
    // when drawn.
    for (const QRect& line : p.line) rooms.emplace_back(QString(), Inside(line));
    return rooms;
}

QFont CMachineInfoView::AxisFont(const QString& text, const QRect& room) const
{
    if (QFontMetrics(font_).horizontalAdvance(text) <= room.width()) return font_;
    const std::pair<QString, QRect> fit[] = {{text, room}};
    // The window font's own size is the upper limit, so an axis text is not drawn larger than the
    // cells beside it.
    return FitFont(font_, fit, kAxisLeastPoints, font_.pointSizeF());
}

void CMachineInfoView::FitTextFont()
{
    const auto rooms = FitRooms(PlacesFor(size()));
    font_ = FitFont(font_, rooms, kInfoMinPoints, kInfoMaxPoints);
}

QSize CMachineInfoView::SizeAt(double points) const
{
    // From 240 pixels wide up to the narrowest window in which every text fits; lines as high as the
    // text inside a value's frame needs.
    QFont font = font_;
    font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2;
    // Two pixels per row plus eight lines: a font 16 high gives a line of 18 and a height of 12 +
    // 144 = 156, which sizeHint raises to 180.
    const int height = 2 * kRows + 8 * line;
    int width = 240;
    // Widths are tried in steps of 8, since the places do not grow evenly with the window. If
    // nothing fits, the loop ends at 2000 and that width is returned.
    for (; width < 2000; width += 8) {
        bool fits = true;
        for (const auto& [text, room] : FitRooms(PlacesFor(QSize(width, height)))) {
            if (metrics.height() > room.height() || metrics.horizontalAdvance(text) > room.width()) {
                fits = false;
                break;
            }
        }
        if (fits) break;
    }
    return QSize(width, height);
}

QSize CMachineInfoView::sizeHint() const
{
    const QSize size = SizeAt(10.0);
    return QSize(size.width(), std::max(size.height(), 180));
}

QSize CMachineInfoView::minimumSizeHint() const
{
    return SizeAt(kInfoMinPoints);
}

// Uses the same places and fonts as DrawRow. The program lines are those ProgramLines loaded last;
// this method does not load them.
std::vector<TextCell> CMachineInfoView::TextCells() const
{
    const Places p = PlacesFor(size());
    std::vector<TextCell> cells;
    const QFontMetrics metrics(font_);
    for (std::size_t c = 0; c < 8; ++c) {
        cells.push_back({p.name[c], names_[c], font_});
        cells.push_back({Inside(p.value[c]), values_[c], font_});
    }
    for (std::size_t r = 0; r < static_cast<std::size_t>(AxisRows()); ++r)
        cells.push_back({Inside(p.axis[r]), axes_[r], AxisFont(axes_[r], Inside(p.axis[r]))});
    cells.push_back({p.timer, timer_, font_});
    for (std::size_t i = 0; i < 3; ++i) {
        const QRect room = Inside(p.line[i]);
        cells.push_back({room, metrics.elidedText(lines_[i], Qt::ElideRight, room.width()), font_});
    }
    return cells;
}

void CMachineInfoView::resizeEvent(QResizeEvent* event)
{
    CWndListView::resizeEvent(event);
    FitTextFont();
    update();
}

// The cell must be 0 to 7; it is not checked here. The text is cut to 16 characters before the
// comparison, so a difference beyond that causes no repaint.
void CMachineInfoView::SetCell(int cell, const QString& value)
{
    QString& v = values_[static_cast<std::size_t>(cell)];
    const QString text = value.left(16);
    if (v == text) return;
    v = text;
    update();
}

void CMachineInfoView::SetAxisText(int slot, const QString& text)
{
    if (slot < 0 || slot >= 4 || axes_[static_cast<std::size_t>(slot)] == text) return;
    axes_[static_cast<std::size_t>(slot)] = text;
    update();
}

void CMachineInfoView::OnRunModeEnter(int mode)
{
    CInfoDisplay::OnRunModeEnter(mode);
    if (mode != 1) return;
    // The lowest line OnLine(0) asks for is -1, so -3 matches none of the wanted lines and all
    // three are loaded afresh.
    shownLine_ = {-3, -3, -3};
    OnLine(0);
    lastSecond_ = -1;
    pausedSince_ = -1;
    pausedInRun_ = pausedInPart_ = 0;
    // With -1 here, the first timer update sees a changed cycle end and starts the part's pause
    // count from zero.
    partStart_ = -1;
    timer_.clear();
    update();
}

void CMachineInfoView::OnRunModeLeave(int)
{
    update();
}

void CMachineInfoView::OnTool(int tool)
{
    SetCell(0, QString::asprintf("%02d", tool));
    // The lathes say whether the control compensates the tool's nose radius instead of giving a diameter.
    if (lathe_) {
        SetCell(1, IsLatheToolRadiusCompensated(tool) ? "TRC" : "TSC");
        return;
    }
    // With units at 1, a diameter of 0.5 is shown as 12.7; %g drops trailing zeros.
    double diameter = GetToolDiameter(tool);
    if (context_ && context_->units.load() == 1) diameter *= 25.4;
    SetCell(1, QString::asprintf("%g", diameter));
}

void CMachineInfoView::OnPass(int pass, bool inSubProgram)
{
    SetCell(4, (inSubProgram ? "*" : "") + QString::asprintf("%03d", pass));
}

void CMachineInfoView::OnLine(int line)
{
    SetCell(6, QString::asprintf("%6ld", static_cast<long>(line) + 1));
    wantedLine_ = {line - 1, line, line + 1};
    update();
}

void CMachineInfoView::OnLineCount(int count)
{
    SetCell(7, QString::asprintf("%6ld", static_cast<long>(count)));
    // Marks the loaded lines as stale, so they are read again, and not copied from one another,
    // even if their numbers stay the same.
    shownLine_ = {-3, -3, -3};
}

void CMachineInfoView::OnFeed(double feed, bool rapid)
{
    SetCell(2, rapid ? Str(2000) : QString::asprintf("%-7.2lf", feed));
}

void CMachineInfoView::OnSpindle(double speed)
{
    SetCell(3, QString::asprintf("%-5.1lf", speed));
}

void CMachineInfoView::OnCoordSystem(int system)
{
    if (system == 0) {
        SetCell(5, Str(2022));
        return;
    }
    char name[16] = {};
    // System 0 has its own text above; the others count from 1, while the name lookup counts from
    // 0.
    WorkOffsetName(system - 1, name, sizeof name);
    SetCell(5, QString::fromLatin1(name));
}

void CMachineInfoView::OnTimer()
{
    if (!context_) return;
    UpdateTimer(static_cast<long>(ContextNowMs(context_) / 1000));
}

// Example: the last cycle ended at 90, the run began at 40, and a pause lasts from 100 to 130. At
// 150 the part shows 150 - 90 - 30 = 30 seconds and the run 150 - 40 - 30 = 80.
void CMachineInfoView::UpdateTimer(long now)
{
    if (RunMode() != 1 || !context_ || context_->stopCode.load() != 0) return;
    // While the run is paused the machine makes nothing: the times stand, and the pause is left out of them
    // once the run goes on.
    if (context_->flags.load() & kFlagPaused) {
        // Only the first call in a pause notes its start; later ones must not move it, or the
        // pause would be counted too short.
        if (pausedSince_ < 0) pausedSince_ = now;
        return;
    }
    if (pausedSince_ >= 0) {
        const long held = std::max(0L, now - pausedSince_);
        pausedInRun_ += held;
        pausedInPart_ += held;
        pausedSince_ = -1;
    }
    const long cycleEnd = context_->runTiming[0].load();
    // Must come after the pause has been added: a pause that ended together with the old cycle is
    // then cleared from the new part but still left out of the run's total.
    if (cycleEnd != partStart_) {
        partStart_ = cycleEnd;
        pausedInPart_ = 0;
    }
    // Limits the repaint to once a second. It stands after the pause and cycle steps so that those
    // are not skipped within the same second.
    if (now == lastSecond_) return;
    lastSecond_ = now;
    // The cycle's time since the last one ended, and with finished parts the time of the whole run.
    const long total = std::max(0L, now - context_->runTiming[3].load() - pausedInRun_);
    const long part = std::max(0L, now - cycleEnd - pausedInPart_);
    timer_ = PartTimerText(total, part, context_->runTiming[1].load());
    update();
}

// A line already held in another slot is copied instead of read. Going from 10 to 11, slots
// holding 9, 10, 11 must hold 10, 11, 12: the first two are copied from the right and only 12 is
// read. Going back, each slot is overwritten before its neighbour needs it, so all three are read.
std::array<QString, 3> CMachineInfoView::ProgramLines()
{
    const bool running = context_ && (context_->flags.load() & kFlagRunning);
    for (std::size_t i = 0; i < 3; ++i) {
        const int wanted = wantedLine_[i];
        if (wanted == shownLine_[i]) continue;
        QString text;
        bool taken = false;
        for (std::size_t j = 0; running && j < 3; ++j)
            if (j != i && shownLine_[j] == wanted) {
                text = lines_[j];
                taken = true;
                break;
            }
        if (!taken && running && context_->program && wanted >= 0 &&
            wanted < GetProgramLineCount(context_->program)) {
            char buffer[kProgramLineSize] = {};
            GetProgramLine(context_->program, wanted, buffer);
            text = QString::asprintf("%5ld %s", static_cast<long>(wanted) + 1, buffer).replace('\t', ' ');
        }
        lines_[i] = text;
        shownLine_[i] = wanted;
    }
    return lines_;
}

int CMachineInfoView::ToolIdAt(const QPoint& point) const
{
    const Places p = PlacesFor(size());
    for (std::size_t c = 0; c < 8; ++c)
        if (p.name[c].contains(point) || p.value[c].contains(point)) return kCellTips[c];
    for (int r = 0; r < AxisRows(); ++r)
        if (p.axis[static_cast<std::size_t>(r)].contains(point)) return 32856;
    if (p.timer.contains(point)) return 32844;
    if (GetRowRect(5).contains(point)) return 32842;
    // The background tip comes last, because the more specific areas lie inside this rectangle.
    // Outside the window the answer is 0.
    return rect().contains(point) ? 32850 : 0;
}

void CMachineInfoView::BeginPaintRows(QPainter& painter)
{
    // DrawRow only reads lines_, so they have to be loaded before the first row is drawn.
    ProgramLines();
    painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Button));
    painter.setFont(font_);
}

void CMachineInfoView::DrawRow(QPainter& painter, const QRect& row, int index)
{
    const Places p = PlacesFor(size());
    // The order matters: the fill would cover the frame and the text if it came later.
    const auto framed = [&](const QRect& frame, const QString& text, const QColor* fill) {
        if (fill) painter.fillRect(frame, *fill);
        QStyleOptionFrame option;
        option.initFrom(this);
        option.rect = frame;
        option.lineWidth = 1;
        option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
        painter.drawText(Inside(frame), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    painter.setPen(palette().color(QPalette::ButtonText));
    if (index < 4) {
        for (std::size_t c = static_cast<std::size_t>(2 * index); c < static_cast<std::size_t>(2 * index + 2); ++c) {
            painter.drawText(p.name[c], Qt::AlignLeft | Qt::AlignVCenter, names_[c]);
            framed(p.value[c], values_[c], nullptr);
        }
        const std::size_t r = static_cast<std::size_t>(index);
        if (index < AxisRows() && p.axis[r].width() > 0) {
            painter.setFont(AxisFont(axes_[r], Inside(p.axis[r])));
            framed(p.axis[r], axes_[r], nullptr);
            // The following rows rely on the font BeginPaintRows has set, so it is put back after
            // an axis text.
            painter.setFont(font_);
        }
    } else if (index == 4) {
        painter.setPen(Qt::blue);
        painter.drawText(row, Qt::AlignCenter, timer_);
    } else {
        const bool running = context_ && (context_->flags.load() & kFlagRunning);
        const QFontMetrics metrics(font_);
        for (std::size_t i = 0; i < 3; ++i) {
            const QColor white(Qt::white), cyan(100, 255, 255);
            // Only the middle slot, the current line, turns cyan, and only during a run; an empty
            // line keeps the window's background.
            const QColor* fill = lines_[i].isEmpty() ? nullptr : (i == 1 && running ? &cyan : &white);
            framed(p.line[i], metrics.elidedText(lines_[i], Qt::ElideRight, Inside(p.line[i]).width()), fill);
        }
    }
}

void CMachineInfoView::contextMenuEvent(QContextMenuEvent* event)
{
    // "Info" without "&Dockable".
    if (!Bar()) return;
    // The menu is owned here. exec returns once it is closed, so it can be deleted on leaving.
    std::unique_ptr<QMenu> menu(Bar()->MakeContextMenu(this));
    menu->exec(event->globalPos());
}

CMachineInfoBar::CMachineInfoBar(QMainWindow* frame) : CDockFloat(Str(3200), frame)
{
    SetHideId(32874);
}

bool CMachineInfoBar::CreateInfoView(MachineContext* context, bool lathe, int positionWidth)
{
    view_ = new CMachineInfoView(context, lathe, positionWidth);
    // The view has no parent yet, so if the bar cannot be created it is deleted here, and View()
    // then returns null.
    if (!Create(view_, 59401)) {
        delete view_;
        view_ = nullptr;
        return false;
    }
    return true;
}
