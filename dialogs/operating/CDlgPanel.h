#pragma once
// CDlgPanel: the operator panel, a picture face in its docking bar CPanelBar ("Operator Panel", 59404):
// the feed and spindle override knobs (0 .. 200 and 50 .. 150 percent, each with its step buttons and
// number box), the run options Optional Skip, Optional Stop and Single Step with their lamps, Cycle Start
// (goes on from a pause; otherwise runs the program, or verifies it with Shift held), Feed Hold and the
// software Stop (stop code 2, the machine halted). At every idle pass of the main window the lamps and the
// knobs show the machine's state; both knobs are greyed while the overrides are locked ("ExtraFlags"
// 0x100).
//
// The lathes' panel keeps its texts over the face at every display scale (the mills' hide them where the face
// is drawn at its own scale and carries them).
//
//   auto* bar = new CPanelBar(frame);
//   bar->CreatePanel(context, frame);        // docked, shown
//   frame->AddDockingWindow(CMainFrame::Docking::Panel, bar);

#include <QPointer>

#include "shell/docking/CDockFloat.h"
#include "shell/widgets/CScenicDialog.h"

class CMainFrame;
class CODCheckBox;
class CRotaryWnd;
class QLabel;
class QPushButton;
struct MachineContext;

class CDlgPanel final : public CScenicDialog {
    Q_OBJECT
public:
    enum Control {
        kFeedKnob = 1085, kSpindleKnob = 1087, kOptSkip = 1053, kOptStop = 1054, kSingleStep = 1055,
        kDryRun = 1056, kStop = 1027, kCycleStart = 1051, kFeedHold = 1052,
    };

    CDlgPanel(MachineContext* context, CMainFrame* frame, QWidget* parent = nullptr, bool lathe = false);

    // The lamps and the knobs from the machine's state.
    void UpdateIndicators();
    // A button's command (as a click sends it).
    void OnCommand(int id);

    CRotaryWnd* FeedKnob() const { return feed_; }
    CRotaryWnd* SpindleKnob() const { return spindle_; }
    CODCheckBox* Button(int id) const;

    int GetToolTipText(QWidget* tool, QString& text) override;
    // The bar it sits in (its context menu hides it).
    void SetBar(CDockFloat* bar) { bar_ = bar; }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MachineContext* context_;
    CMainFrame* frame_;
    CRotaryWnd* feed_ = nullptr;
    CRotaryWnd* spindle_ = nullptr;
    QList<QLabel*> texts_;
    QPointer<CDockFloat> bar_;
};

class CPanelBar final : public CDockFloat {
    Q_OBJECT
public:
    explicit CPanelBar(QMainWindow* frame);
    // The panel and the bar around it (docked, shown); false when it could not be made.
    bool CreatePanel(MachineContext* context, CMainFrame* frame, bool lathe = false);
    CDlgPanel* Panel() const { return panel_; }

private:
    CDlgPanel* panel_ = nullptr;
};
