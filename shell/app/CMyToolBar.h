#pragma once
// CMyToolBar: the tool bar of the input and output bars. A quick second click on a button acts as a
// click (a tool bar is never toggled by a double-click), and a docked bar pushed to the far end of its
// row (within 5 pixels) moves to a row of its own at the start; while a saved layout is being restored
// nothing moves, and the frame asks once afterwards (RedockEvent).
//
//   auto* bar = new CMyToolBar(Str(2174), frame);  bar->setObjectName("59399");
//   frame->addToolBar(Qt::TopToolBarArea, bar);

#include <QToolBar>

class QMainWindow;

class CMyToolBar : public QToolBar {
    Q_OBJECT
public:
    CMyToolBar(const QString& title, QMainWindow* frame);

    // The wrap test at a position in the dock area's coordinates: true when the bar was docked again on
    // a row of its own.
    bool WrapTest(const QPoint& place);

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QMainWindow* frame_;
    bool wrapping_ = false;
};
