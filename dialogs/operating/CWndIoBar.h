#pragma once
// The Inputs and Outputs bars of the main window: one picture button per configured input or output that
// has a tool-bar picture ("TBBtn" not negative), in entry order, each carrying the main window's command of
// its entry (39300 + entry index for inputs, 39000 + entry index for outputs: the ids keep the entry's
// index, so they need not follow one another). The main window's commands switch the outputs, show each
// button pressed while its input or output is on and give the tips; the bars follow the machine's state.
//
// An input indicator takes no click, except on the simulated machine the E-Stop and shield inputs (0 and 1),
// which the operator may switch by hand there. A picture number past the bar's strip shows a blank button.
//
//   auto* inputs = new CWndInputs(frame);
//   inputs->Create(context);

#include <vector>

#include "dialogs/common/OperatorPictures.h"
#include "shell/app/CMyToolBar.h"

class CMainFrame;
class QTimer;
class QToolButton;
struct MachineContext;

class CWndIoBar : public CMyToolBar {
    Q_OBJECT
public:
    static constexpr int kInputsBase = 39300;
    static constexpr int kOutputsBase = 39000;

    // The buttons, 29 x 32 with pictures of 22 x 26; false when the machine is missing.
    bool Create(MachineContext* context);
    int BarId() const { return barId_; }
    int CommandBase() const { return base_; }
    // The button of a command (null when the bar has none).
    QToolButton* Button(int command) const;
    // The commands of the buttons, in their order.
    std::vector<int> Commands() const;
    // The prompts of the buttons brought up to date (the state each reports).
    void Refresh();

protected:
    CWndIoBar(CMainFrame* frame, IoStrip strip, int barId, int titleId, int base);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the button of the entry takes clicks.
    virtual bool Clickable(int entry) const;

    CMainFrame* frame_;
    MachineContext* context_ = nullptr;

private:
    IoStrip strip_;
    int barId_;
    int base_;
    QTimer* refresh_;
};

class CWndInputs final : public CWndIoBar {
    Q_OBJECT
public:
    explicit CWndInputs(CMainFrame* frame);

protected:
    bool Clickable(int entry) const override;
};

class CWndOutputs final : public CWndIoBar {
    Q_OBJECT
public:
    explicit CWndOutputs(CMainFrame* frame);
};
