#pragma once
// CWndPosView: the position window. One row per machine axis: the letter, the position in work
// coordinates and the unit, in a bold fixed-pitch font as large as the row allows; only the characters
// that changed are repainted. It reads the machine through a position client of the context's position
// server, whose change word says which rows to format again (every row after a change of units,
// coordinate system or offsets). The rotary axis shows degrees: its position times the machine's
// degrees per unit ("DPI"). CWndPos is its docking bar.
//
//   FormatPositionRow('X', 0, 1.0, 4, 1.0, true, 12)   // "X  1.0000 in"

#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "shell/docking/CDockFloat.h"
#include "shell/docking/CWndListView.h"

class CPosClient;
struct MachineContext;

// The characters per row: "Settings"/"PosDispWidth", held to 10..15.
int PositionDisplayWidth(int setting);
// One row of `width` characters: letter, blanks, the value (work position in inches times scale) with
// `decimals` fraction digits rounded half up, a blank and "in", "mm" or, for slot 3, "deg". A value that
// does not fit between the letter and the unit is shown with fewer decimals (a whole number at the least),
// and one too large even then fills that room with "#": never a number other than the value.
std::string FormatPositionRow(char letter, int slot, double value, int decimals, double scale, bool inch, int width);

class CWndPosView final : public CWndListView {
    Q_OBJECT
public:
    static constexpr int kSlots = 4;
    static constexpr int kMaxWidth = 16;

    CWndPosView(MachineContext* context, int width, QWidget* parent = nullptr);
    ~CWndPosView() override;

    // Takes the client's changes and formats the rows they touch; the changed characters are repainted.
    void OnPositionsChanged();
    // The position client is given back before the machine context goes.
    void Detach();

    std::string RowText(int slot) const { return std::string(rows_[slot].data(), static_cast<size_t>(width_)); }
    // The characters of a slot repainted by the last change (for the painting of only what changed).
    int ChangedCharacters(int slot) const { return lastChanged_[slot]; }
    int Width() const { return width_; }
    const QFont& RowFont() const { return font_; }
    // The rectangle of one character of a row.
    QRect CellRect(int slot, int column) const;
    std::vector<TextCell> TextCells() const override;
    QSize sizeHint() const override;
    // The smallest size at which the rows fit in 8-point digits.
    QSize minimumSizeHint() const override;

    // Double-click: "Set Position..." with Shift, else "Go To Position...".
    std::function<void(bool shift)> doubleClicked;
    // A row's text changed (Machine Info shows it too).
    std::function<void(int slot, const QString& text)> axisTextChanged;

protected:
    int ToolIdAt(const QPoint& point) const override;
    void DrawRow(QPainter& painter, const QRect& row, int index) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FitRowFont();
    QSize RowsSize(double points) const;

    MachineContext* context_;
    CPosClient* client_ = nullptr;  // owned by the position server
    int width_;
    int axes_;
    std::array<std::array<char, kMaxWidth>, kSlots> rows_{};
    std::array<int, kSlots> lastChanged_{};
    QTimer timer_;
    QFont font_;
    int charWidth_ = 8;
};

// The position window's docking bar (bar id 59400, title string 2198 "Position").
class CWndPos final : public CDockFloat {
    Q_OBJECT
public:
    explicit CWndPos(QMainWindow* frame);
    // Makes the view and the bar around it; null view: false.
    bool CreatePositionView(MachineContext* context, int width);
    CWndPosView* View() const { return view_; }

private:
    CWndPosView* view_ = nullptr;
};
