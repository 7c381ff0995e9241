#pragma once
// CWndListView: a docking window of text rows stacked top to bottom in thin 3-D frames, drawn by the
// derived view (the position window, Machine Info). A row may span several text lines; the line height
// is what the window's height gives each line, and the window's height snaps to whole lines.
//
// Each row's texts are laid out as cells (their room, text and font) that painting draws and that tests
// measure: a text never needs more room than its cell gives.
//
//   class CWndPosView : public CWndListView {
//       CWndPosView() : CWndListView(3, kDeleteItself | kSunkenRows) {}
//       void DrawRow(QPainter& p, const QRect& row, int index) override;
//   };

#include <cstdint>
#include <span>
#include <vector>

#include "shell/base/TextCells.h"
#include "shell/docking/CDockFloatWnd.h"

class QPainter;

class CWndListView : public CDockFloatWnd, public TextCellSource {
    Q_OBJECT
public:
    enum Flags : unsigned {
        kDeleteItself = 0x1,   // the object goes with its window (as every widget does with its parent)
        kSunkenRows = 0x2,     // each row in a sunken frame
        kNoBackground = 0x4,   // the derived view fills the background itself
    };

    CWndListView(int rows, unsigned flags, QWidget* parent = nullptr);

    // The window text; false (nothing made) for a title whose string is missing.
    bool Create(const QString& text, const QRect& rect);
    bool CreateTitled(int stringId, const QRect& rect);

    // How many text lines each row spans (rows beyond the list: 1); the total is counted again.
    void SetRowSpans(std::span<const std::uint8_t> spans);
    int Rows() const { return rows_; }
    int TotalLines() const { return lines_; }
    int RowSpan(int row) const;
    int LineHeight() const { return LineHeightFor(height()); }
    // The line height of a window of that height: (height - 2 x rows) / lines.
    int LineHeightFor(int height) const;
    // The height a window takes so that its rows fill it exactly.
    int SnappedHeight(int height) const;
    // The rectangle of a row: inside the window's 1-pixel border, rows 2 pixels apart; with sunken rows
    // the room inside the frame.
    QRect GetRowRect(int row) const { return RowRectFor(row, size()); }
    // The same for a window of another size.
    QRect RowRectFor(int row, const QSize& size) const;
    bool SunkenRows() const { return flags_ & kSunkenRows; }

    std::vector<TextCell> TextCells() const override { return {}; }

protected:
    void SetRowCount(int rows);
    virtual void BeginPaintRows(QPainter& /*painter*/) {}
    // Fills the row with the background by default.
    virtual void DrawRow(QPainter& painter, const QRect& row, int index);
    virtual void EndPaintRows(QPainter& /*painter*/) {}
    // A change of the line height (on every size change).
    virtual void OnLineHeightChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    unsigned flags_;
    int rows_;
    int lines_;
    int lineHeight_ = 0;
    std::vector<std::uint8_t> spans_;
};
