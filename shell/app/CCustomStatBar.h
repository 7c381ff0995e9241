#pragma once
// CCustomStatBar: the main window's status bar, a row of self-drawn text panes. A disabled pane keeps its
// text in grey rather than going blank, the line pane of an inactive editor reads "     0 :      0", each
// pane has its tip, and a double-click on the Homed, line or LOCK pane runs the matching command.
//
//   bar.SetIndicators(CCustomStatBar::kMainPanes);
//   bar.SetPaneText(bar.CommandToIndex(1801), "     3 :     40");
//   bar.EnablePane(bar.CommandToIndex(1803), editor->isReadOnly());

#include <QStatusBar>

#include "shell/base/TextCells.h"
#include <QString>
#include <functional>
#include <span>
#include <vector>

class CCustomStatBar final : public QStatusBar, public TextCellSource {
    Q_OBJECT
public:
    // A pane as the indicator list gives it: its id (0 the message pane), the text that sets its width,
    // its tip and the command a double-click sends (0 none). A pane whose size text is only a pattern of its
    // widest value starts blank, so that no pattern shows before the first update fills it.
    struct Indicator {
        int id;
        const char* sizeText;
        const char* tip;
        int doubleClickCommand;
        bool startsBlank = false;
    };
    static const Indicator kMainPanes[8];
    static const Indicator kPreviewPanes[3];

    // Pane style bits.
    static constexpr unsigned kNoBorders = 0x100;
    static constexpr unsigned kPopOut = 0x200;
    static constexpr unsigned kDisabled = 0x4000000;
    static constexpr unsigned kStretch = 0x8000000;

    explicit CCustomStatBar(QWidget* parent = nullptr);

    void SetIndicators(std::span<const Indicator> indicators);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;
    unsigned GetPaneStyle(int index) const;
    void SetPaneStyle(int index, unsigned style);
    void EnablePane(int index, bool on);
    // False when the index is outside the panes; an equal text changes nothing (no repaint).
    bool SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;
    QRect GetItemRect(int index) const;
    // The id of the pane under the point, -1 outside every pane.
    int HitTestPane(const QPoint& point) const;
    QString TipOf(int id) const;
    // Repaints asked for since the last call (for the no-repaint-on-equal-text rule).
    int TakeRepaintCount();

    // The message pane (id 0).
    void SetMessageText(const QString& text);
    QString MessageText() const;

    // A double-click's command goes here (the main window runs it).
    std::function<void(int command)> sendCommand;

    // The size box shows unless the main window is maximised, full-screen or of a fixed size.
    bool SizeBoxShown() const;
    std::vector<TextCell> TextCells() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Pane {
        int id;
        unsigned style;
        int width;
        QString text;
        QString tip;
        int command;
    };
    std::vector<QRect> Layout() const;
    QString ShownText(std::size_t index, const QRect& room) const;

    std::vector<Pane> panes_;
    int repaints_ = 0;
};
