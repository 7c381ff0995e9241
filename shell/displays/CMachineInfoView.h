#pragma once
// CMachineInfoView: the Machine Info window. Eight cells (tool, its diameter, feed, spindle, pass,
// coordinate system, block and program length) with the axis positions beside them, the part timer,
// and the program lines before, at and after the running one. It is a display of CInfoManager for every
// run mode but the estimate; its texts take the largest font (8 to 14 points) at which every one of
// them fits its place. CMachineInfoBar is its docking bar.

#include <QString>
#include <array>

#include "shell/displays/CInfoManager.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CWndListView.h"

struct MachineContext;

class CMachineInfoView final : public CWndListView, public CInfoDisplay {
    Q_OBJECT
public:
    static constexpr uint16_t kInterestMask = 0xFFEB;

    // positionWidth: the characters of an axis text (the position window's "PosDispWidth").
    CMachineInfoView(MachineContext* context, bool lathe, int positionWidth = 12, QWidget* parent = nullptr);

    QString CellName(int cell) const { return names_[static_cast<std::size_t>(cell)]; }
    QString CellValue(int cell) const { return values_[static_cast<std::size_t>(cell)]; }
    QString AxisText(int slot) const { return axes_[static_cast<std::size_t>(slot)]; }
    QString TimerText() const { return timer_; }
    // The three program lines around the running one ("%5ld %s"), brought up to date.
    std::array<QString, 3> ProgramLines();
    // The axis text of a row (the position window passes each row it formats).
    void SetAxisText(int slot, const QString& text);
    const QFont& TextFont() const { return font_; }
    std::vector<TextCell> TextCells() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The narrowest window in which every text fits at that size.
    QSize SizeAt(double points) const;

    void OnRunModeEnter(int mode) override;
    void OnRunModeLeave(int mode) override;
    void OnTool(int tool) override;
    void OnPass(int pass, bool inSubProgram) override;
    void OnLine(int line) override;
    void OnLineCount(int count) override;
    void OnFeed(double feed, bool rapid) override;
    void OnSpindle(double speed) override;
    void OnCoordSystem(int system) override;
    void OnTimer() override;
    // The timer row at a time (seconds on the machine's clock).
    void UpdateTimer(long now);

protected:
    int ToolIdAt(const QPoint& point) const override;
    void BeginPaintRows(QPainter& painter) override;
    void DrawRow(QPainter& painter, const QRect& row, int index) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Places {
        std::array<QRect, 8> name, value;   // value: the sunken frame
        std::array<QRect, 4> axis;
        QRect timer;
        std::array<QRect, 3> line;
    };
    Places PlacesFor(const QSize& size) const;
    // The rooms of the texts that must fit, with the widest text each may hold.
    std::vector<std::pair<QString, QRect>> FitRooms(const Places& places) const;
    void FitTextFont();
    // The font of an axis text: the window's, or a smaller one for a text wider than its room, whose room is sized for
    // a row of digits (a position of all digits, "mm" after it, in a proportional font), so that it shows whole.
    QFont AxisFont(const QString& text, const QRect& room) const;
    void SetCell(int cell, const QString& value);
    int AxisRows() const;

    MachineContext* context_;
    bool lathe_;
    int positionWidth_;
    std::array<QString, 8> names_;
    std::array<QString, 8> values_;
    std::array<QString, 4> axes_;
    QString timer_;
    std::array<QString, 3> lines_;
    std::array<int, 3> shownLine_{-3, -3, -3};
    std::array<int, 3> wantedLine_{-3, -3, -3};
    long lastSecond_ = -1;
    // The run's pauses, left out of its times: the second the present one began (-1: not paused), the seconds
    // paused since the run began and since the part began (the end of the last cycle).
    long pausedSince_ = -1;
    long pausedInRun_ = 0;
    long pausedInPart_ = 0;
    long partStart_ = -1;
    QFont font_;
};

// The Machine Info docking bar (bar id 59401, title string 3200 "Machine Info").
class CMachineInfoBar final : public CDockFloat {
    Q_OBJECT
public:
    explicit CMachineInfoBar(QMainWindow* frame);
    bool CreateInfoView(MachineContext* context, bool lathe, int positionWidth);
    CMachineInfoView* View() const { return view_; }

private:
    CMachineInfoView* view_ = nullptr;
};
