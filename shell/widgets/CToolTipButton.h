#pragma once
// CToolTipButton: a picture button with a tool tip of its own. The tip's control is made when the first text is
// set (SetToolTipText) and lives until the button goes; the button hands it the mouse moves, presses and releases
// it sees, so the tip follows the pointer, shows when the pointer rests on the button and goes when it is pressed.
// A button whose tip was never set passes its mouse input on untouched and shows no tip.
//
//   auto* button = new CToolTipButton(dialog);
//   button->setIcon(icon);
//   button->SetToolTipText("Redirect Camera");
//
// CToolTipCtrl is the tip's control: the tool (the button) with its own copy of the text, whether it is active,
// and where the pointer was last seen over the tool.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <memory>

class QMouseEvent;

class CToolTipCtrl {
public:
    // Adds the tool with its text; false for a missing tool.
    bool AddTool(QWidget* tool, const QString& text);
    void Activate(bool active) { active_ = active; }
    bool IsActive() const { return active_; }
    const QString& Text() const { return text_; }
    // A mouse message of the tool: a move is remembered, a press or release takes the tip away.
    void RelayEvent(const QMouseEvent& event);
    // Shows the tip at the screen point when the control is active and has a tool with a text; false otherwise.
    bool Show(const QPoint& globalPos);
    // The number of mouse messages relayed so far and the pointer's last place over the tool.
    int Relayed() const { return relayed_; }
    QPoint LastPos() const { return last_; }

private:
    QPointer<QWidget> tool_;
    QString text_;
    bool active_ = false;
    int relayed_ = 0;
    QPoint last_;
};

class CToolTipButton : public QToolButton {
    Q_OBJECT
public:
    // The text is kept for later; no tip shows until SetToolTipText.
    explicit CToolTipButton(QWidget* parent = nullptr, const QString& text = {});
    ~CToolTipButton() override;

    // Makes the tip's control when there is none, gives it the button as its tool with the text and activates it.
    void SetToolTipText(const QString& text);
    // The tip's control: null until a text was set.
    const CToolTipCtrl* ToolTip() const { return tip_.get(); }
    // Hands a mouse message to the tip's control; nothing without one.
    void RelayToolTipEvent(const QMouseEvent& event);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    std::unique_ptr<CToolTipCtrl> tip_;
};
