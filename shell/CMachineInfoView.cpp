/*
 * Shows the state of a run as eight named cells, a part timer and three program lines. The On...
 * handlers turn each reported value into cell text through SetCell(), which asks for a repaint
 * only on a change. OnLine() merely notes which lines are wanted; their text is fetched by
 * ProgramLines(), called at the start of each paint. Entering run mode 1 restarts the timer and
 * discards the record of the lines shown.
 */
#include "shell/CMachineInfoView.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyleOptionFrame>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/language/ProgramText.h"
#include "shell/ShellStrings.h"

namespace {

constexpr int kRows = 6;

}  // namespace

CMachineInfoView::CMachineInfoView(MachineContext* context, bool lathe, QWidget* parent)
    : QWidget(parent), CInfoDisplay(kInterestMask), context_(context), lathe_(lathe)
{
    setObjectName("MachineInfo");
    setMinimumSize(240, 180);
    QString description = lathe ? QString("Tool,TlSpec,Feed,Spindle,Pass,Coord,Block,of") : Str(2243);
    if (description.isEmpty()) description = "Tool,TDiam,Feed,Spindle,Pass,Coord,Block,of";
    const QStringList names = description.split(',');
    // A description with too few names is reported but not fatal: the missing names stay empty,
    // and names past the eighth are ignored.
    if (names.size() < 8) Operator().MessageBox({"Invalid MachineInfo Desc Rsrc", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    for (int i = 0; i < 8; ++i) names_[static_cast<std::size_t>(i)] = i < names.size() ? names[i] : QString();
}

// An unchanged value returns early and costs no repaint. Stored text is cut to 16 characters,
// which bounds what the font search in paintEvent() has to fit.
void CMachineInfoView::SetCell(int cell, const QString& value)
{
    QString& v = values_[static_cast<std::size_t>(cell)];
    if (v == value) return;
    v = value.left(16);
    update();
}

void CMachineInfoView::OnRunModeEnter(int mode)
{
    CInfoDisplay::OnRunModeEnter(mode);
    if (mode != 1) return;
    // -3 stands for "nothing shown": OnLine() asks for line - 1 at the lowest, which is -1 for the
    // first line, so no wanted number matches it and all three lines are fetched again.
    shownLine_ = {-3, -3, -3};
    OnLine(0);
    start_ = std::chrono::steady_clock::now();
    // No elapsed time equals -1, so the first tick already differs and writes "Part Time 00:00".
    lastSecond_ = -1;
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
    // The lathes name the tool's kind from their tool library instead of a diameter.
    if (lathe_) return;
    double diameter = GetToolDiameter(tool);
    if (context_ && context_->units.load() == 1) diameter *= 25.4;
    SetCell(1, QString::asprintf("%g", diameter));
}

void CMachineInfoView::OnPass(int pass, bool inSubProgram)
{
    // The star marks a pass inside a subprogram: pass 7 reads "*007" there and "007" in the main
    // program.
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
    // A new length may mean other text under the same numbers, so the lines held are no longer
    // taken as current.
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
    // System 0 has a text of its own; the others start at 1, while WorkOffsetName() is given an
    // index from 0.
    if (system == 0) {
        SetCell(5, Str(2022));
        return;
    }
    char name[16] = {};
    WorkOffsetName(system - 1, name, sizeof name);
    SetCell(5, QString::fromLatin1(name));
}

void CMachineInfoView::OnTimer()
{
    // The text stands still while a stop code is set, but the time is measured from start_, so the
    // stop is included once it moves again.
    if (RunMode() != 1 || (context_ && context_->stopCode.load() != 0)) return;
    const long seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count());
    if (seconds == lastSecond_) return;
    lastSecond_ = seconds;
    // Minutes do not roll over into hours: 3725 seconds read "Part Time 62:05".
    timer_ = QString::asprintf("Part Time %02ld:%02ld", seconds / 60, seconds % 60);
    update();
}

// Brings lines_ up to the wanted numbers and touches only rows whose number changed. A row that
// cannot be fetched, because nothing runs or the number is outside the program, becomes empty.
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

void CMachineInfoView::paintEvent(QPaintEvent*)
{
    ProgramLines();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const int w = width();
    // Eight rows share the height: four of cells, one for the timer and three program lines. At a
    // height of 180 each gets 22 pixels.
    const int h = std::max(12, height() / (kRows + 2));
    const int e = w / 3 - 2;
    // The line's height, unless a name or a value would not fit its column at it; never below the
    // desktop's own text size.
    QFont font = painter.font();
    const int smallest = std::max(8, QFontInfo(font).pixelSize());
    int pixels = std::max(smallest, h - 4);
    for (; pixels > smallest; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        // The text for rapid feed is measured even while a number is shown, so switching to it
        // does not shrink the font.
        int widest = metrics.horizontalAdvance(Str(2000));
        for (const QString& text : names_) widest = std::max(widest, metrics.horizontalAdvance(text));
        for (const QString& text : values_) widest = std::max(widest, metrics.horizontalAdvance(text));
        if (widest <= e / 2 - 6) break;
    }
    font.setPixelSize(pixels);
    painter.setFont(font);
    const auto framed = [&](const QRect& r, const QString& text, Qt::Alignment align) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.drawText(r.adjusted(2, 0, -2, 0), align | Qt::AlignVCenter, text);
    };
    painter.setPen(palette().color(QPalette::ButtonText));
    for (int row = 0; row < 4; ++row) {
        const int y = row * h;
        const auto left = static_cast<std::size_t>(2 * row);
        painter.drawText(QRect(2, y, e / 2, h), Qt::AlignVCenter, names_[left]);
        framed(QRect(e / 2 + 2, y + 1, e / 2, h - 2), values_[left], Qt::AlignLeft);
        painter.drawText(QRect(e, y, e / 2, h), Qt::AlignVCenter, names_[left + 1]);
        framed(QRect(w / 3 + e / 2, y + 1, e / 2, h - 2), values_[left + 1], Qt::AlignLeft);
    }
    painter.setPen(Qt::blue);
    painter.drawText(QRect(0, 4 * h, w, h), Qt::AlignCenter, timer_);
    painter.setPen(palette().color(QPalette::ButtonText));
    const bool running = context_ && (context_->flags.load() & kFlagRunning);
    for (std::size_t i = 0; i < 3; ++i) {
        const QRect r(2, (5 + static_cast<int>(i)) * h, w - 4, h - 1);
        // Empty lines keep the button colour; the middle one, the running line, is highlighted
        // only during a run.
        if (!lines_[i].isEmpty())
            painter.fillRect(r, i == 1 && running ? QColor(100, 255, 255) : QColor(Qt::white));
        framed(r, lines_[i], Qt::AlignLeft);
    }
}
