#pragma once
// Start-up work that waits until the main window is on screen: loading the 3D cell takes long enough that the
// operator would otherwise look at nothing (or at the splash) until it is done. The work runs in the order added,
// once the window is exposed and painted; a window that is never exposed (no display) runs it after a second.
//
//   work.Add([] { LoadCell(); });   // during the start-up
//   work.Arm(mainFrame);            // right after the main window is shown
//   work.RunNow();                  // or at once (tests, the end of the program)
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QTimer;

class AfterShownWork final : public QObject {
    Q_OBJECT
public:
    explicit AfterShownWork(QObject* parent = nullptr);

    void Add(std::function<void()> work);
    // Watches the window; the work runs from the event loop once the window is on screen.
    void Arm(QWidget* window);
    // Runs whatever waits, now; work that adds work runs that too.
    void RunNow();
    bool Pending() const { return !work_.empty(); }
    // Forgets whatever waits (the program ends before its window was shown).
    void Drop();

private:
    void Check();

    std::vector<std::function<void()>> work_;
    QPointer<QWidget> window_;
    QTimer* timer_ = nullptr;
    int checks_ = 0;
};
