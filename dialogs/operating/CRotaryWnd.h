#pragma once
// CRotaryWnd: the override knob of the operator panel and the dial of the spindle-speed dialog. The value
// turns clockwise over the top from the minimum at the lower left to the maximum at the lower right, with
// a dead zone at the bottom; a red dot marks it on the face. Dragging turns it towards the pointer at most
// 5 per step, Ctrl+click sets 100, and two step buttons (CRotaryBtn) and a number box (CRotaryEdit) beside
// it set it too. Each kind says what a new value does:
//
//   CFeedrateRotary   0 .. 200   the feed override (value / 100)
//   CSpindleRotary   50 .. 150   the spindle override (value / 100)
//   CSpindleDial      0 .. 100   nothing (its dialog reads it); the dot further out, parked straight down
//                                at its ends
//
//   auto* knob = new CFeedrateRotary(panel);                  // the dialog's control 1085
//   knob->Attach(panel, 1081, 1061, 1077, 162);               // its box and buttons ("-5", "5"), face 162
//   connect(knob, &CRotaryWnd::valueChanging, ...);           // while dragged (the dialog's 1033)
//
// Attach takes the dialog's placeholders of the box and buttons (a line edit, two buttons whose captions
// are the steps) and puts the knob's own controls in their place.

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "shell/widgets/CODCheckBox.h"

class QTimer;
class CRotaryBtn;
class CRotaryEdit;

// The value at a point (window coordinates, y down) of a knob centred at (cx, cy).
int KnobValueFromPoint(int minimum, int maximum, int cx, int cy, int x, int y);
// Where the dot of a value is drawn at the radius; with park, a value at either end sits straight down.
QPoint KnobPointFromValue(int minimum, int maximum, int value, int cx, int cy, int radius, bool park);

class CRotaryWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragStep = 5;

    CRotaryWnd(int minimum, int maximum, QWidget* parent = nullptr);
    ~CRotaryWnd() override;

    void SetMinimum(int minimum);
    void SetMaximum(int maximum);
    // Held within the range (a value with bit 15 set counts as below it); the filter decides what is kept.
    // The value kept.
    int SetValue(int value);
    int Value() const { return value_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    void SetIndicatorRadius(int radius);
    void SetPenWidth(int width);
    void SetPark(bool park);
    int IndicatorRadius() const { return radius_; }
    bool Parked() const { return park_; }
    // The value plus a step (the buttons, the box's "+" and "-").
    void Step(int step) { SetValue(value_ + step); }

    // Takes the dialog's box and buttons by their ids and the face; false when a control is missing.
    virtual bool Attach(QWidget* dialog, int boxId, int minusId, int plusId, int faceId);
    // The plain face or the greyed one (with the buttons' pictures), and the knob enabled with it.
    void SetEnabledLook(bool enabled);
    bool EnabledLook() const { return enabledLook_; }
    CRotaryBtn* MinusButton() const { return minus_; }
    CRotaryBtn* PlusButton() const { return plus_; }
    CRotaryEdit* NumberBox() const { return box_; }
    bool Dragging() const { return dragging_; }

    QSize sizeHint() const override;

signals:
    // While dragged, every value set (the parent's 1033), and the end of the drag (1034).
    void valueChanging(int id, int value);
    void dragEnded(int id, int value);

protected:
    // A new value was kept: what it does (nothing here).
    virtual void ValueChanged(int value);
    // What a new value becomes (the value itself here).
    virtual int FilterValue(int oldValue, int newValue);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragTo(const QPoint& pointer);
    void EndDrag();
    void SetFace(int faceId);
    int Id() const;

    int minimum_ = 0;
    int maximum_ = 255;
    int value_ = 100;
    int radius_ = 8;
    int penWidth_ = 1;
    bool park_ = false;
    bool dragging_ = false;
    bool stepQueued_ = false;
    QPoint pointer_;  // where the pointer was last seen while dragging
    bool enabledLook_ = true;
    QPixmap face_;
    QTimer* dragTimer_;
    QPointer<CRotaryBtn> minus_;
    QPointer<CRotaryBtn> plus_;
    QPointer<CRotaryEdit> box_;
};

class CFeedrateRotary final : public CRotaryWnd {
    Q_OBJECT
public:
    explicit CFeedrateRotary(QWidget* parent = nullptr) : CRotaryWnd(0, 200, parent) {}

protected:
    void ValueChanged(int value) override;
};

class CSpindleRotary final : public CRotaryWnd {
    Q_OBJECT
public:
    explicit CSpindleRotary(QWidget* parent = nullptr) : CRotaryWnd(50, 150, parent) {}

protected:
    void ValueChanged(int value) override;
};

class CSpindleDial final : public CRotaryWnd {
    Q_OBJECT
public:
    explicit CSpindleDial(QWidget* parent = nullptr) : CRotaryWnd(0, 100, parent) {}
    bool Attach(QWidget* dialog, int boxId, int minusId, int plusId, int faceId) override;
};

// A step button of a knob: steps it once when pressed and again every 100 ms while the pointer stays on it.
class CRotaryBtn final : public CODCheckBox {
    Q_OBJECT
public:
    CRotaryBtn(CRotaryWnd* knob, int step, QWidget* parent);
    int StepSize() const { return step_; }

private:
    void OnPress(bool pressed);
    void OnRepeat();

    CRotaryWnd* knob_;
    int step_;
    QTimer* repeat_;
};

// The number box of a knob: Enter (or leaving it after typing) sets the knob to the number typed, "+" and
// "-" step it by one, letters are ignored. While the knob is disabled it takes no focus and no right button.
class CRotaryEdit final : public QLineEdit {
    Q_OBJECT
public:
    CRotaryEdit(CRotaryWnd* knob, QWidget* parent);
    // The value shown, all of it selected.
    void Show(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Take();

    CRotaryWnd* knob_;
    bool typing_ = false;
};
