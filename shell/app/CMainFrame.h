#pragma once
// CMainFrame: the main window. Program windows in the MDI area, the standard and tool-changer bars, the
// status bar, the docking windows (position, Machine Info, and those of the jog bar, the operator panel
// and the verification window once made), the 500 ms timer (quick run on input 124, outputs that follow
// control inputs), the frame's commands and the closing rules. Its screen layouts and the window state
// kept between runs are in MainFrameLayout.cpp and MainFrameState.cpp.

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <utility>
#include <vector>

#include "core/base/BitSet256.h"
#include "core/run/MachinePoll.h"
#include "shell/base/CommandTable.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/KeyLocks.h"
#include "shell/documents/DocumentHost.h"
#include "shell/settings/CDlgRestore.h"
#include "shell/state/DockState.h"
#include "shell/state/LatheScreenLayout.h"
#include "shell/state/ScreenLayout.h"

class CWKAV32App;
class CDlgMsg;
class CCustomStatBar;
class CWndPosView;
class CWndPos;
class CMachineInfoView;
class CMachineInfoBar;
class CDockFloat;
class CDlgLogo;
class CFrameClient;
class CHelpWindow;
class BoxesInFront;
class RecentFileMenu;
class AppProfile;
namespace plat {
class Profile;
}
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
class QMenu;
class FrameTitle;
struct WindowPlacement;

class CMainFrame final : public QMainWindow, public FramePrompts, public DocumentHost {
    Q_OBJECT
public:
    // The docking windows, in the order of their "FloatWindow" names ("PositionMain" ...).
    enum class Docking { Position, Jog, Verify, Panel, Info };
    static constexpr int kDockingCount = 5;

    explicit CMainFrame(CWKAV32App& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The program's own title (the caption when no window of the client area shows maximised).
    void SetBaseTitle(const QString& title);
    QString BaseTitle() const;

    CommandTable& Commands() { return commands_; }
    CommandTarget& FrameTarget() { return frameTarget_; }
    CommandTarget& AppTarget() { return appTarget_; }
    QMdiArea* Client() const { return client_; }
    QToolBar* StandardBar() const { return standardBar_; }
    QToolBar* AtcBar() const { return atcBar_; }

    // The docking windows; true when all exist. The machine poll starts with them.
    bool CreateDockWindows();
    // Makes the verification window's bar (joining it with AddDockingWindow), first among the docking windows;
    // false when it could not be made. Set by the program before its frame is made (none: no verification
    // window here).
    static void SetVerifyFrameFactory(std::function<bool(CMainFrame&)> factory);
    // Ends the machine poll, waiting at most pollStopTimeout; false when it was given up on (then the
    // machine context must stay allocated). Before the machine context goes.
    bool StopMachinePoll();
    std::chrono::milliseconds pollStopTimeout = MachinePoll::kStopTimeout;
    // A docking window joins the frame: the View menu shows and hides it, the layouts place it, its
    // state is kept between runs. The frame owns it.
    void AddDockingWindow(Docking which, CDockFloat* bar);
    CDockFloat* DockingBar(Docking which) const { return docking_[static_cast<std::size_t>(which)]; }
    CWndPos* PositionBar() const;
    CMachineInfoBar* InfoBar() const;
    // The verification window's view (the client of the verify frame's child), null while none exists.
    QWidget* GetVerifyView() const;
    // The 3D window's frame, set and cleared by that frame.
    void SetGraphicFrame(QMdiSubWindow* frame) { graphicFrame_ = frame; }
    QMdiSubWindow* GraphicFrame() const { return graphicFrame_; }
    // The 3D window's title and tool bar in the client area (empty while it is not shown): no program window the
    // frame places covers them.
    QRect GraphicBarStrip() const;
    // A run starts: a pick the 3D window still waits for (a send of the tool) is given up.
    void CancelPending3DClicks() override;
    // A layout is being applied, or the windows of the start are settling under the window manager: the windows moved
    // meanwhile do not make the screen the user's own.
    bool PlacingLayout() const { return placing_ || settling_; }
    CDlgLogo* LogoWindow() const { return logo_; }

    // Screen layouts: the first step of each (the bars floated and hidden, but floating ones the layout places next;
    // the program windows restored), and the layout itself ("&Preparation Screen" 0 ... "&Graphic Screen" 4).
    void ClearScreen(int type, const std::vector<Docking>& placedNext = {});
    void SetScreen(int type);
    // A layout's 3D window that fills the program windows' room stands in front of them, active.
    void CellInFront();
    // The tool changer's or turret's bar takes its room from the client area: while a screen of the Window menu is in
    // force it is laid out again whenever the bar shows or hides (the program screen in its last arrangement), and on a
    // screen of the user's own the floating bars against the client area's right edge follow it. At the start, the
    // screen the program left with, when the bar shows for the first time since the changer was switched on or goes
    // because the changer is off (a bar the window state brings back stood in that screen already).
    void KeepScreenBesideBar(QToolBar* bar);
    // The class of the screen the frame is on (1 for 640 x 480 ... 7 for 1280 x 1024, 0 another).
    int GetScreenClass() const;
    // What the layouts are worked out from: the MDI client in screen coordinates, the screen class, the
    // display scale, the edition and the program windows.
    ScreenLayoutInput LayoutInput() const;
    // The floating bars a screen layout of the Window menu (0 to 2) places, each with the rectangle its frame takes,
    // title bar included (screen coordinates).
    std::vector<std::pair<Docking, QRect>> PlannedBars(int type) const;
    // The lathes' layouts 0 to 2 (MainFrameLatheLayout.cpp): the position window placed too; and where a program
    // window goes in one.
    void PlaceLatheScreen(int type);
    PlacedWindow LatheDocumentPlace(int type) const;
    std::vector<std::pair<Docking, QRect>> PlannedLatheBars(int type) const;
    LatheScreenLayout LatheLayout(int type) const;
    LatheScreenLayout LatheLayout(int type, const ScreenLayoutInput& input) const;
    // The lathes' verification bar, which their layouts do not place: a place the user moved it to stays (while it is
    // in the window); otherwise it stands under the program window beside the 3D window, or where the room is too
    // narrow for that in a column at its right (LatheVerifyPlace), and the program and 3D windows there make room for
    // it while it shows. NoteLatheVerifyOwner tells at a start whether the place kept from the last run was the
    // user's.
    void KeepLatheVerifyClear();
    QRect LatheVerifyPlace() const;
    void NoteLatheVerifyOwner();
    // A floating bar's frame (shown, or as it shows next); none for a docked or hidden one.
    std::optional<QRect> FloatingOuter(Docking which) const;
    // The program windows' room beside the 3D window (client-area coordinates): the Run And Edit screen's place of the
    // program window, or where the user moved the 3D window the largest part of the program windows' area beside it,
    // less what a floating bar shown there takes. Empty while the 3D window is hidden, maximised or minimised, or
    // leaves no room a program window can be worked in.
    QRect ProgramRoom() const;
    // The program screen's room (client-area coordinates): the client area less a floating bar shown over it (the lathes'
    // position window at the top right: the room left of it, as their other layouts leave it).
    QRect ProgramScreenRoom() const;
    // The 3D window shows beside the program windows (neither hidden, maximised nor minimised).
    bool CellBesidePrograms() const;
    // The Run And Edit screen's places of the program window and the 3D window (client-area coordinates).
    std::pair<QRect, QRect> RunAndEditPlaces() const;
    // A program window opens while the 3D window (or a floating bar beside it) leaves no program windows' room: the 3D
    // window makes room (the Preparation and Run screens become the Run And Edit screen; on a screen of the user's own
    // the 3D window goes back to its place of that screen, and the lathes' Verify bar under the program window).
    void MakeRoomForPrograms();

    // The window state kept between runs in the program INI: saved at exit, restored at start (the
    // default layout on a first start).
    void SerializeWindowState(bool save);
    void SerializeLayout(bool save);
    // The docking state of the bars under "TBMain".
    void SaveDockState();
    void LoadDockState(const plat::Profile& source);
    // The first restore of the run reopens the documents open at the last exit.
    bool FirstRestore() const { return firstRestore_; }
    // The stacking kept at exit, put back at a start: the program windows opened again and the 3D window in the order
    // they stood, the one in front active ("WindowSettings"/"GraphicWindowOrder": how many of the programs kept stood
    // behind the 3D window); the floating bars, once framed, from the back to the front
    // ("WindowSettings"/"FloatWindowOrder": their "FloatWindow" names).
    void RestoreStacking();
    void RaiseFloatingBars();
    // The shown floating bars' "FloatWindow" names from the back to the front, and the bars such a text names (each
    // once; unknown names passed over).
    std::string FloatingOrderText() const;
    static std::vector<Docking> FloatingOrder(const std::string& text);
    // The window in front in the client area (shown, not minimised) becomes the active one.
    void ActivateFrontWindow();
    // A window of the client area in front of the others and active; a program window becomes the one in front
    // (ActiveDocumentFrame) even while the application is not active and the client area activates nothing.
    void BringForward(QMdiSubWindow* window);

    // FramePrompts: the status bar's message pane shows a prompt and gives the idle one back.
    void ShowPrompt(const QString& text) override;
    void RestorePrompt() override;
    // The prompts of the I/O bars' buttons (2180, 2181) and their tips (the entry's description, at most
    // 80 characters); empty for another command or an entry without a bit.
    QString IoButtonPrompt(int id) const;
    QString IoButtonTip(int id) const;

    // Save Settings and Restore Settings (the settings backups); the dialogs' answers can be given by
    // tests (the dialog's result, and the choice filled in).
    void SaveSettingsCommand();
    void RestoreSettingsCommand();
    std::function<int(SettingsChoice&)> askSaveDefaults;
    std::function<int(CDlgRestore::Choice&)> askRestoreDefaults;

    // The desktop session may end only while no program runs or verifies.
    bool QueryEndSession();
    // The recent-file list of the File menu (eight entries).
    RecentFileMenu* RecentFiles() const { return recentFiles_; }
    // The help window (made on first use).
    CHelpWindow* HelpWindow();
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
    // Once the window manager has framed the windows (asked again every 100 ms while tries are left): a first
    // start's main window frame takes the work area, a floating frame the window manager framed unseen is placed again
    // with its frame, and a layout worked out before for another client area or another frame round the floating bars
    // is applied again.
    void SettleFloatingBars(int triesLeft);
    // The active program window at a layout's place: the program windows laid there on a staircase of titles, the
    // active one in front (LayProgramStaircase) and shown, the active window of the client area.
    void PlaceActiveDocument(CMDIOwnerDrawChildWnd* document, const QRect& place);
    int ScreenType() const { return screenType_; }
    void SetScreenType(int type) { screenType_ = type; }

    // Where the status bar's CAP and NUM panes learn the lock keys' state.
    KeyLockSource keyLocks = SystemKeyLocks;

    // The status bar's message pane (1230).
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // One tick of the 500 ms timer; foreground tells whether the frame is the active window (tests
    // give it, the timer asks the window system).
    void OnTimerTick(bool foreground);
    // Idle notification (count 6 does the work).
    void OnIdleNotify(int count);

    // Program documents: a new untitled one; a file opened (or its open window activated, with the
    // reload questions when it changed); the one in front (the current one, opened or activated last, also while the
    // 3D window is active); every automatic save.
    CMDIOwnerDrawChildWnd* NewDocument();
    CMDIOwnerDrawChildWnd* OpenDocumentFile(const std::filesystem::path& path);
    CMDIOwnerDrawChildWnd* ActiveDocumentFrame() const;
    QList<CMDIOwnerDrawChildWnd*> DocumentFrames() const;
    void AutosaveDocuments();
    // Before a run: the modified documents with a file are saved ("SaveBeforeRun"), the others get their
    // automatic save copies ("AutoSave"). False when a save failed.
    bool SaveModifiedDocuments();

    // The run-start dialog over the open documents; false when cancelled. Tests answer it instead.
    bool AskRunStart(RunStartChoice& choice) override;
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
    // Whether the machine's tool changer (the lathes' turret) is on, told by the changer's commands: its bar shows only
    // then (the window state kept from a start with the changer on does not bring the bar back once it is off).
    std::function<bool()> changerOn;
    std::function<bool()> hasProgramDocument;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // No menu of the bars on a right click of the tool bars or the dock areas: the View menu shows and hides every
    // bar (the docking windows through their own frames, which the window's own list of bars does not know).
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void BuildCommands();
    void BuildMenus();
    void BuildBars();
    void BuildFrameHandlers();
    void BuildRunHandlers();
    CMDIOwnerDrawChildWnd* AdoptDocumentFrame(CMDIOwnerDrawChildWnd* frame);
    // A new program window's place (MainFrameDocumentPlace.cpp): previous is the program window active before it.
    void PlaceNewDocumentFrame(CMDIOwnerDrawChildWnd* frame, CMDIOwnerDrawChildWnd* previous);
    // A program window back from its icon: where it stood, when that is in view over no other program window's title,
    // else where a new one would open (below the title of the one in front, or on the staircase of titles); in front.
    void PlaceRestoredDocument(QMdiSubWindow* window);
    // Where the program window placed goes in area: below the title of previous where that stands in the area, else at
    // the highest step of the area; in either case over no other program window's title (its own title's height nor
    // one lower down). Empty where there is no such place.
    QRect FreeTitlePlace(const QRect& area, const CMDIOwnerDrawChildWnd* previous,
                         const CMDIOwnerDrawChildWnd* placed) const;
    // The program windows shown laid in room (client-area coordinates) on a staircase of titles (StaircasePlaces):
    // those behind a title apart from the top, in the order their titles stood from the top, front the window in front
    // below them; stacked so that every title stands above the windows in front of it.
    void LayProgramStaircase(const QRect& room, CMDIOwnerDrawChildWnd* front);
    // A program window shown stands over the title of one behind it.
    bool ProgramTitleCovered() const;
    // The title bars of the program windows shown (not maximised or minimised) but except, each step high; the
    // floating bars and the logo shown over the client area (client-area coordinates).
    QList<QRect> ProgramTitles(const CMDIOwnerDrawChildWnd* except, int step) const;
    QList<QRect> BarsOverClient() const;
    // What stands over the client area (screen coordinates), and whether it hides the title of a program window
    // placed at place (client coordinates).
    QList<QRect> WindowsOverClient() const;
    bool TitleCovered(const QRect& place, int title, const QList<QRect>& over) const;
    // The program and 3D windows standing under a floating bar (screen coordinates) end left of it.
    void KeepProgramWindowsBeside(const QRect& bar);
    void BuildDockingCommands();
    void BuildLayoutCommands();
    void ReopenDocuments(AppProfile& profile);
    void RestoreLayoutFrom(const plat::Profile& source, bool firstStart);
    // The docking windows where the layouts keep them (MainFrameKeptBars.cpp): the mills' position window docked (a
    // layout docks it again), and a kept state's bars the layouts float floating at their layouts' places. While the
    // start settles, the bars mended are placed again where the window manager moved the client area (a maximised main
    // window takes its place after the restore): true until the client area has stood still.
    void KeepPositionDocked();
    void MendKeptBars();
    void PlaceMendedBars();
    bool FollowMendedBars();
    // A start on another screen than the one the window state was kept on (MainFrameScreenFit.cpp), told by the size
    // kept with the docking state: the main window comes back fitted to the work area of the screen it starts on (by
    // its frame once the window manager has drawn it), as does one kept larger than that area; the floating bars come
    // back wholly on that screen, the screen the program left with (Preparation, Run And Edit or Run) is laid out
    // again for it, and once the start has settled the program windows stand inside the client area.
    void NoteStartScreen(int keptWidth, int keptHeight);
    void FitKeptPlacement(WindowPlacement& placement);
    std::optional<FloatWindowEntry> FitKeptBar(std::optional<FloatWindowEntry> entry) const;
    void LayOutForStartScreen();
    // Once framed, while the main window is still to be fitted: true while it waits for its frame or was just moved.
    bool FitMainWindowOnScreen();
    void FitProgramWindowsInClient();
    // A main window kept maximised is fitted when it is first restored from maximised, once the window manager has
    // framed it and it stands still (looked at every 100 ms while looks are left).
    void FitRestoredMainWindow(int looksLeft);
    // The program screen's arrangements of the program windows in ProgramScreenRoom.
    enum class ProgramArrangement { TileHorizontally, TileVertically, Cascade };
    void ArrangeDocuments(ProgramArrangement how);
    std::optional<ProgramArrangement> arranged_;  // the program screen's last arrangement in this run
    // A screen of the user's own when the client area's right edge moved (from before): the floating bars that stood
    // against it stay against it.
    void FollowClientEdge(const LayoutRect& before);
    void SelectEditorFont();
    void FollowControlInputs();
    void ToggleAlwaysOnTop();
    void ChangeFeedOverride(double step);

    CWKAV32App& app_;
    CommandTable commands_;
    CommandTarget frameTarget_;
    CommandTarget appTarget_;
    QMdiArea* client_ = nullptr;
    CDlgMsg* messageBar_ = nullptr;  // null from the frame's destructor on, so that late reports find none
    std::unique_ptr<MachinePoll> poll_;
    QToolBar* standardBar_ = nullptr;
    QToolBar* atcBar_ = nullptr;
    CCustomStatBar* statusBar_ = nullptr;
    std::array<CDockFloat*, kDockingCount> docking_{};
    CWndPosView* positionView_ = nullptr;
    CMachineInfoView* machineInfo_ = nullptr;
    QPointer<QMdiSubWindow> graphicFrame_;
    // The program window in front: opened, brought forward or activated last (whether or not the application was
    // active then).
    QPointer<CMDIOwnerDrawChildWnd> currentDocument_;
    CDlgLogo* logo_ = nullptr;
    FrameTitle* title_ = nullptr;
    CFrameClient* frameClient_ = nullptr;  // client_, which also arranges its windows' icons
    RecentFileMenu* recentFiles_ = nullptr;
    CHelpWindow* help_ = nullptr;
    BoxesInFront* boxes_ = nullptr;  // every box in front of the bars and of this window
    bool firstRestore_ = true;
    std::vector<std::pair<int, QPointer<CMDIOwnerDrawChildWnd>>> reopened_;  // the programs opened again, by their entry
    std::vector<Docking> floatOrder_;  // the floating bars' stacking kept at exit, back to front, until put back
    bool pollGivenUp_ = false;
    bool placing_ = false;  // a layout is being applied
    // placing_ set for a scope and put back as it was (the frame's own moves inside it are no moves of the user's).
    struct PlacingScope {
        bool& flag;
        bool before;
        explicit PlacingScope(bool& placing) : flag(placing), before(std::exchange(placing, true)) {}
        ~PlacingScope() { flag = before; }
        PlacingScope(const PlacingScope&) = delete;
        PlacingScope& operator=(const PlacingScope&) = delete;
    };
    bool settling_ = false; // the start's windows are settling (SettleFloatingBars)
    bool barSwitchedOn_ = false;  // the changer's bar shows at this start on the one-shot request (just switched on)
    QRect firstFrame_;      // a first start's frame of the main window, until the window manager has framed it
    int firstFrameSeen_ = 0;  // the looks in a row that found the main window's frame at firstFrame_
    LayoutRect laidClient_;  // the client area and the floating frames' frame the last layout was worked out for
    QMargins laidFrame_;
    // The bars a kept state had where no layout puts them, each shown or not, placed for the screen type in the client
    // area; until the start has settled.
    std::vector<std::pair<Docking, bool>> mended_;
    int mendedType_ = 0;
    LayoutRect mendedClient_;
    int mendedSeen_ = 0;  // the looks in a row that found the client area where the mended bars were placed for
    bool startScreenChanged_ = false;  // this start's screen is not the one the window state was kept on
    bool fitMainWindow_ = false;       // the main window is fitted to its screen once framed
    QRect fitSeen_;                    // the main window's frame at the last look while it waits to be fitted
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
