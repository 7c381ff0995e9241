#pragma once
// CODCheckBox: the picture button of the jog pad and the operator panel, drawn from three pictures (up,
// down, and the selected one shown while it is checked), optionally over the dialog's picture with the
// colour RGB(0, 0, 128) left out. It tracks the mouse itself: it looks pressed only while the left button
// is held inside it, sends its command when released inside, and can report every press and release to
// its dialog, so that a jog lasts exactly as long as a direction button is held. It lets go as soon as it
// loses the mouse (another window taking it, a modal box, the window going inactive, the button hidden
// or disabled): a held button never keeps the machine moving.
//
//   auto* plus = new CODCheckBox(dialog);
//   plus->SubclassCheckBox(1040, dialog, 400, 401, 402, CODCheckBox::kTransparent | CODCheckBox::kReport);
//   connect(plus, &CODCheckBox::pressReport, dialog, &CDlgJog::OnJogButton);   // (id, pressed)

#include <QAbstractButton>
#include <QPixmap>

class QTimer;

class CODCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    enum Style : unsigned { kTransparent = 0x1, kReport = 0x2, kDefaultCursor = 0x4, kStretch = 0x8 };

    explicit CODCheckBox(QWidget* parent = nullptr);

    // Becomes the dialog's control of the id with the three pictures (a missing one stays empty), sized to
    // the up picture unless it stretches. 1.
    int SubclassCheckBox(int id, QWidget* dialog, int up, int down, int selected, unsigned style);
    // The same with pictures given directly.
    int SubclassCheckBox(int id, QWidget* dialog, const QPixmap& up, const QPixmap& down, const QPixmap& selected,
                         unsigned style);
    int ControlId() const { return id_; }
    unsigned ButtonStyle() const { return style_; }

    void SetCheckState(bool selected);
    bool CheckState() const { return selected_; }
    // Shows the pressed look (and reports it with kReport); 1 when it changed, 0 when not.
    int SetPressed(bool pressed);
    bool Pressed() const { return pressed_; }
    bool Tracking() const { return tracking_; }
    int Paints() const { return paints_; }
    // While the button is held: lets go when another window has taken the mouse (a timer asks every 50 ms).
    void CheckCapture();

    QSize sizeHint() const override;

signals:
    // kReport: every press (true) and release (false) of the look.
    void pressReport(int id, bool pressed);
    // A release inside the button: its command.
    void command(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LetGo();

    int id_ = 0;
    unsigned style_ = 0;
    QPixmap up_, down_, selectedPicture_;
    bool tracking_ = false;
    bool inside_ = false;
    bool pressed_ = false;
    bool selected_ = false;
    int paints_ = 0;
    QTimer* captureCheck_;
};
