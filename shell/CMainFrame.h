#pragma once
// CMainFrame: the main window. Program windows in the MDI area, the standard and tool-changer bars, the
// status bar, the 500 ms timer (quick run on input 124, outputs that follow control inputs), the
// frame's commands and the closing rules.

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/base/BitSet256.h"
#include "shell/CommandTable.h"

class CWKAV32App;
class CDlgMsg;
class CCustomStatBar;
class CWndPosView;
class CMachineInfoView;
class CInfoManager;
class QDockWidget;
class CMDIOwnerDrawChildWnd;
class MachinePoll;
struct RunStartChoice;
class QMdiArea;
class QMdiSubWindow;
class QLabel;
class QTimer;
class QToolBar;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CWKAV32App& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CommandTable& Commands() { return commands_; }
    CommandTarget& FrameTarget() { return frameTarget_; }
    CommandTarget& AppTarget() { return appTarget_; }
    QMdiArea* Client() const { return client_; }
    QToolBar* StandardBar() const { return standardBar_; }
    QToolBar* AtcBar() const { return atcBar_; }

    // The docking windows; true when all exist. The machine poll starts with them.
    bool CreateDockWindows();
    // Ends the machine poll (waits at most 5 s); before the machine context goes.
    void StopMachinePoll();
    CDlgMsg* MessageBar() const { return messageBar_; }
    CCustomStatBar* StatusBarPanes() const { return statusBar_; }
    CWndPosView* PositionView() const { return positionView_; }
    CMachineInfoView* MachineInfo() const { return machineInfo_; }
    // One pass of the information displays: the run mode followed, the changed values handed out.
    void PollInfoDisplays();
    // The status bar's panes brought up to date (the update pass does it four times a second).
    void UpdateStatusPanes();
    // Shows the frame after start (always on top as the command line asked).
    void ShowAfterStart();
    int ScreenType() const { return screenType_; }
    void SetScreenType(int type) { screenType_ = type; }

    // The status bar's message pane (1230).
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // One tick of the 500 ms timer; foreground tells whether the frame is the active window (tests
    // give it, the timer asks the window system).
    void OnTimerTick(bool foreground);
    // Idle notification (count 6 does the work).
    void OnIdleNotify(int count);

    // Program documents: a new untitled one; a file opened (or its open window activated, with the
    // reload questions when it changed); the active one; every automatic save.
    CMDIOwnerDrawChildWnd* NewDocument();
    CMDIOwnerDrawChildWnd* OpenDocumentFile(const std::filesystem::path& path);
    CMDIOwnerDrawChildWnd* ActiveDocumentFrame() const;
    QList<CMDIOwnerDrawChildWnd*> DocumentFrames() const;
    void AutosaveDocuments();
    // Before a run: the modified documents with a file are saved ("SaveBeforeRun"), the others get their
    // automatic save copies ("AutoSave"). False when a save failed.
    bool SaveModifiedDocuments();

    // The run-start dialog over the open documents; false when cancelled. Tests answer it instead.
    bool AskRunStart(RunStartChoice& choice);
    std::function<bool(RunStartChoice&)> runStartAnswer;
    // The chained program an M20 names, opened and attached to the run (the message bar's 1241).
    bool OpenChainedFile(const QString& name);
    // The font dialog of Select Font; tests answer it (false: cancelled).
    std::function<bool(QFont& font)> askFont;
    // Asks where a chained program is that was not found; empty when the operator gives up. Tests answer.
    std::function<std::filesystem::path(const std::filesystem::path& start)> locateChainedFile;

    // Enable rules of the commands.
    bool Running() const;
    bool SecurityAllows(int id) const;
    bool IdleRule(int id) const;

    // Hooks the documents' owner fills: the active program window's command target, the open-document
    // test, the autosave.
    std::function<CommandTarget*()> activeDocumentTarget;
    std::function<bool()> hasProgramDocument;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCommands();
    void BuildMenus();
    void BuildBars();
    void BuildFrameHandlers();
    void BuildRunHandlers();
    CMDIOwnerDrawChildWnd* AdoptDocumentFrame(CMDIOwnerDrawChildWnd* frame);
    void SelectEditorFont();
    void FollowControlInputs();
    void ToggleAlwaysOnTop();
    void ChangeFeedOverride(double step);

    CWKAV32App& app_;
    CommandTable commands_;
    CommandTarget frameTarget_;
    CommandTarget appTarget_;
    QMdiArea* client_ = nullptr;
    CDlgMsg* messageBar_ = nullptr;
    std::unique_ptr<MachinePoll> poll_;
    QToolBar* standardBar_ = nullptr;
    QToolBar* atcBar_ = nullptr;
    CCustomStatBar* statusBar_ = nullptr;
    QDockWidget* positionBar_ = nullptr;
    CWndPosView* positionView_ = nullptr;
    QDockWidget* machineInfoBar_ = nullptr;
    CMachineInfoView* machineInfo_ = nullptr;
    std::unique_ptr<CInfoManager> infoManager_;
    QTimer* infoTimer_ = nullptr;
    int infoUnits_ = -1;
    QTimer* timer_ = nullptr;
    QTimer* updateTimer_ = nullptr;
    int screenType_ = -1;
    int untitledCount_ = 0;
    bool firstTick_ = true;
    BitSet256 lastInputs_;
};
