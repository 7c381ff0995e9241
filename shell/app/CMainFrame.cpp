#include "shell/app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QDockWidget>
#include <QFontDialog>
#include <QVBoxLayout>
#include <algorithm>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/ToolChanger.h"
#include "shell/app/CCustomStatBar.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CFrameClient.h"
#include "shell/app/CHelpWindow.h"
#include "shell/base/HelpGuide.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameTitle.h"
#include "shell/app/RecentFileMenu.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/BoxesInFront.h"
#include "shell/base/MainStaysInView.h"
#include "shell/base/CommandIcons.h"
#include "shell/base/CommandIds.h"
#include "shell/base/CommandKeyFilter.h"
#include "shell/base/CommandKeys.h"
#include "shell/base/ShellStrings.h"
#include "shell/base/WindowStaysOnTop.h"
#include "shell/displays/CInfoManager.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/docking/CWndBtnBarChild.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CNCTedraView.h"
#include "shell/editor/EditorControl.h"
#include "shell/editor/EditorFont.h"

namespace {

struct MenuItem {
    int id;            // 0: separator; -1: submenu start; -2: submenu end
    const char* text;  // the menu text with its key after a tab
};

// The menu bar, top level in order; each list ends with {0, nullptr}.
const MenuItem kFileMenu[] = {{cmd::FileNew, "&New\tCtrl+N"}, {cmd::FileOpen, "&Open...\tCtrl+O"},
                              {cmd::FileClose, "&Close"}, {cmd::FileSave, "&Save\tCtrl+S"},
                              {cmd::FileSaveAs, "Save &As..."}, {0, ""},
                              {cmd::OpenWorkspace, "Open &Workspace..."},
                              {cmd::SaveWorkspace, "Sa&ve Current Workspace As..."}, {0, ""},
                              {cmd::FilePrint, "&Print...\tCtrl+P"}, {cmd::FilePrintPreview, "Print Pre&view"},
                              {cmd::FilePrintSetup, "P&rint Setup..."},
                              {0, ""}, {cmd::AppExit, "E&xit"}, {0, nullptr}};
const MenuItem kEditMenu[] = {{cmd::EditUndo, "&Undo\tCtrl+Z"}, {cmd::EditRedo, "&Redo\tCtrl+Y"}, {0, ""},
                              {cmd::EditCut, "Cu&t\tCtrl+X"}, {cmd::EditCopy, "&Copy\tCtrl+C"},
                              {cmd::EditPaste, "&Paste\tCtrl+V"}, {cmd::EditClear, "Clear"},
                              {cmd::DeleteLine, "&Delete Line\tF2"}, {0, ""}, {cmd::EditFind, "&Find...\tCtrl+F"},
                              {cmd::EditReplace, "R&eplace..."}, {cmd::GoToLine, "&Go To Line...\tCtrl+G"}, {0, ""},
                              {cmd::Renumber, "Re&number..."}, {cmd::Lock, "&Lock\tCtrl+L"},
                              {cmd::SelectFont, "Select F&ont..."}, {0, nullptr}};
const MenuItem kViewMenu[] = {{-1, "&Toolbars"}, {cmd::ViewStandardBar, "&Standard"}, {cmd::ViewInputs, "&Inputs"},
                              {cmd::ViewOutputs, "&Outputs"}, {-2, ""}, {cmd::ViewPosition, "&Position"},
                              {cmd::ViewMachineInfo, "Machine I&nfo"}, {cmd::ViewJog, "&Jog Control"},
                              {cmd::ViewPanel, "Ope&rator Panel"}, {cmd::ViewVerify, "&Verify Window"},
                              {0, nullptr}};
const MenuItem kProgramMenu[] = {{cmd::RunContinue, "&Run/Continue...\tF5"}, {cmd::VerifyDialog, "&Verify...\tF6"},
                                 {cmd::EstimateRuntime, "&Estimate Runtime"}, {0, ""}, {cmd::Pause, "&Pause"},
                                 {cmd::Feedhold, "&Feedhold"}, {cmd::Stop, "&Stop\tCtrl-Space"}, {0, nullptr}};
const MenuItem kToolsMenu[] = {{cmd::ToolLibrary, "Setup &Library...\tCtrl+T"},
                               {cmd::ToolWizard, "Setup Tool &Wizard..."}, {cmd::SelectTool, "&Select Tool..."},
                               {0, nullptr}};
const MenuItem kSetupMenu[] = {
    {cmd::OnLine, "O&n-Line"}, {cmd::Simulation, "Si&mulation"}, {0, ""},
    {cmd::SetPosition, "Set &Position..."}, {cmd::ZeroPosition, "&Zero Position\tCtrl+Shift+Z"},
    {cmd::SetAxisToZero, "Set &Axis To Zero"}, {0, ""}, {cmd::JogSettings, "&Jog Settings..."},
    {cmd::RunSettings, "&Run Settings...\tCtrl+R"}, {cmd::VerifySettings, "&Verify Settings..."},
    {-1, "Verify T&ype"}, {cmd::VerifySolid, "&Solid"}, {cmd::VerifyCenterline, "&Centerline"}, {-2, ""}, {0, ""},
    {cmd::SetCheckHome, "Set/Check &Home...\tCtrl+H"}, {cmd::GoToPosition, "&Go To Position...\tF8"},
    {-1, "&Units"}, {cmd::Inch, "&Inch"}, {cmd::Metric, "&Metric"}, {-2, ""},
    {-1, "&Coordinate Systems"}, {cmd::CoordSetup, "&Setup..."}, {0, ""}, {cmd::CoordWork, "Work &Coordinates"},
    {cmd::CoordWork + 1, "G54 - User CS &1"}, {cmd::CoordWork + 2, "G55 - User CS &2"},
    {cmd::CoordWork + 3, "G56 - User CS &3"}, {cmd::CoordWork + 4, "G57 - User CS &4"},
    {cmd::CoordWork + 5, "G58 - User CS &5"}, {cmd::CoordWork + 6, "G59 - User CS &6"}, {-2, ""},
    {cmd::Offsets, "&Offsets..."}, {cmd::StockAndVise, "Stock && &Vise..."}, {cmd::Spindle, "&Spindle..."},
    {cmd::Backlash, "&Backlash..."}, {cmd::SoftLimits, "Soft &Limits..."}, {0, ""},
    {cmd::Preferences, "Pr&eferences..."}, {0, nullptr}};
const MenuItem k3DMenu[] = {{cmd::Show3D, "S&how\tCtrl+D"}, {0, ""}, {cmd::RedirectCamera, "&Redirect Camera"},
                            {cmd::FollowCamera, "&Follow Me Camera"}, {cmd::DragImage, "&Drag Image"},
                            {cmd::SaveCamera, "&Save Camera Position"}, {0, ""},
                            {cmd::ToolToCorner, "Send Tool to &Corner"}, {cmd::ToolToPoint, "Send Tool to &Point"},
                            {0, ""}, {cmd::FloorTexture, "&Floor Texture"}, {cmd::BackdropTexture, "&Backdrop Texture"},
                            {cmd::BuildingTexture, "B&uilding Texture"}, {0, ""}, {cmd::Workpiece, "&Workpiece"},
                            {cmd::Building, "&Building"}, {cmd::SaveWorkpiece, "Save &Workpiece..."}, {0, ""},
                            {cmd::Verify3DSetup, "&3D Verify Setup..."}, {0, nullptr}};
const MenuItem kWindowMenu[] = {{cmd::PreparationScreen, "&Preparation Screen"},
                                {cmd::RunEditScreen, "Run And &Edit Screen"}, {cmd::RunScreen, "&Run Screen"},
                                {cmd::GraphicScreen, "&Graphic Screen"}, {-1, "Pro&gram Screen"},
                                {cmd::TileHorizontally, "Tile &Horizontally"},
                                {cmd::TileVertically, "Tile &Vertically"}, {cmd::Cascade, "&Cascade"}, {-2, ""},
                                {0, ""}, {cmd::AlwaysOnTop, "&Always on Top"}, {0, nullptr}};
const MenuItem kHelpMenu[] = {{cmd::Help, "&Help\tF1"}, {cmd::HelpIndex, "&Index"}, {0, ""},
                              {cmd::SaveSettings, "&Save Settings..."}, {cmd::RestoreSettings, "&Restore Settings..."},
                              {0, ""}, {cmd::TipOfTheDay, "&Tip of the Day..."}, {cmd::About, "&About..."},
                              {0, nullptr}};

MachineContext* Context(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

}  // namespace

CMainFrame::CMainFrame(CWKAV32App& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setObjectName("tvcSTEPFRAME");
    SetCurrent(this);
    // The program's picture for its windows: this one, the program windows and the dialogs.
    const QIcon programIcon = ProgramIcon();
    QApplication::setWindowIcon(programIcon);
    setWindowIcon(programIcon);
    // The message bar is a strip across the top of the client area.
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    messageBar_ = new CDlgMsg([this] { return Context(app_); },
                              {[this](bool on) {
                                   on ? app_.SetAppFlags(kAppPausePrompt) : app_.ClearAppFlags(kAppPausePrompt);
                                   // F5 goes on from the moment the prompt says so, not from the next update pass
                                   // (the frame forgets its bar before its commands go).
                                   if (messageBar_) commands_.Update(cmd::RunContinue);
                               },
                               [this]() -> QWidget* {
                                   // The main window passes its keyboard on to its active MDI window.
                                   QMdiSubWindow* active = client_ ? client_->activeSubWindow() : nullptr;
                                   return active && active->widget() ? active->widget() : this;
                               }},
                              centre);
    messageBar_->openChainedFile = [this](const QString& name) { return OpenChainedFile(name); };
    frameClient_ = new CFrameClient(app_.Edition() != 0, centre);
    client_ = frameClient_;
    // The minimised windows' icons stand clear of the bars floating over the client area and of the logo.
    frameClient_->overClient = [this] { return BarsOverClient(); };
    column->addWidget(messageBar_);
    column->addWidget(client_, 1);
    connect(client_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* document = qobject_cast<CMDIOwnerDrawChildWnd*>(window)) currentDocument_ = document;
    });
    setCentralWidget(centre);
    title_ = new FrameTitle(this, client_);
    SetBaseTitle(QString::fromStdString(app_.Title()));
    activeDocumentTarget = [this]() -> CommandTarget* {
        CMDIOwnerDrawChildWnd* frame = ActiveDocumentFrame();
        return frame ? &frame->Target() : nullptr;
    };
    hasProgramDocument = [this] { return !DocumentFrames().isEmpty(); };
    commands_.SetTargets({[this] { return activeDocumentTarget ? activeDocumentTarget() : nullptr; },
                          [this] { return &frameTarget_; }, [this] { return &appTarget_; }});
    BuildCommands();
    BuildMenus();
    {
        // The recent files go between the print commands and "E&xit".
        QMenu* file = menuBar()->actions().front()->menu();
        const QList<QAction*> items = file->actions();
        const qsizetype exit = items.indexOf(commands_.Action(cmd::AppExit));
        recentFiles_ = new RecentFileMenu(file, items[exit - 1], this);
        recentFiles_->open = [this](const std::filesystem::path& path) { return OpenDocumentFile(path) != nullptr; };
        if (app_.Profile()) recentFiles_->Load(*app_.Profile());
    }
    BuildBars();
    BuildFrameHandlers();
    BuildRunHandlers();
    BuildDockingCommands();
    BuildLayoutCommands();
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    // The logo window: a strip the screen layouts show below the jog bar's place.
    logo_ = new CDlgLogo(this);
    boxes_ = new BoxesInFront(this);
    // Minimising the help window, a box or a bar keeps the program in view (the window manager takes the main window
    // along); the help window goes out of view as closed.
    auto* inView = new MainStaysInView(this);
    inView->putAway = [this](const QWidget* window) { return window && window == help_; };
    connect(inView, &MainStaysInView::shownAgain, boxes_, [this] { boxes_->Raise(); });
    frameClient_->keyboardFirst = [](const QMdiSubWindow* window) {
        return qobject_cast<const CMDIOwnerDrawChildWnd*>(window) != nullptr;
    };
    // A program window back from its icon where it can be seen (a layout's own restores are the layout's to place).
    connect(frameClient_, &CFrameClient::restoredFromIcon, this, [this](QMdiSubWindow* window) {
        if (placing_ || (app_.AppFlags() & kAppStarting)) return;
        QTimer::singleShot(0, this, [this, restored = QPointer<QMdiSubWindow>(window)] {
            if (restored) PlaceRestoredDocument(restored);
        });
    });
    if (app_.Profile()) CFloatFrame::SetOverlap(app_.Profile()->GetProfileInt("Settings", "FloatbarOverlap", 20));

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimerTick(isActiveWindow()); });
    timer_->start(500);
    // The update pass of the commands' states.
    updateTimer_ = new QTimer(this);
    connect(updateTimer_, &QTimer::timeout, this, [this] {
        commands_.UpdateAll();
        UpdateStatusPanes();
    });
    updateTimer_->start(250);
    commands_.UpdateAll();
}

CMainFrame::~CMainFrame()
{
    Forget(this);
    StopMachinePoll();
    // The floating bars are deleted with the frame's other children and may still report on the way (a jog key
    // held while the program closes is let go as its bar closes): by then the message bar may be gone.
    messageBar_ = nullptr;
}

void CMainFrame::BuildCommands()
{
    for (const MenuItem* menu : {kFileMenu, kEditMenu, kViewMenu, kProgramMenu, kToolsMenu, kSetupMenu, k3DMenu,
                                 kWindowMenu, kHelpMenu})
        for (const MenuItem* item = menu; item->text; ++item)
            if (item->id > 0)
                commands_.Add(item->id, QString::fromLatin1(item->text), AcceleratorKeysOf(item->id));
    // The accelerator table's commands that no menu names (the feed override, previous pane...).
    for (const CommandKey& key : AcceleratorTable())
        if (!commands_.Has(key.id)) commands_.Add(key.id, QString(), AcceleratorKeysOf(key.id));
    // Commands of the editor's context menu that no menu of the main window names.
    for (const auto& [id, text] : {std::pair<int, const char*>{cmd::QuickRun, "&Quick Run\tCtrl+F5"},
                                   {cmd::QuickVerify, "Quick &Verify\tCtrl+F6"},
                                   {cmd::EvaluateSelection, "E&valuate Selection\tCtrl+E"},
                                   {cmd::EditSelectAll, "Select &All\tCtrl+A"}})
        if (commands_.Action(id)->text().isEmpty()) commands_.Action(id)->setText(text);
    // The Kavmill's and the router's own words for their stock set-up, and the Kavmill's tool holder set-up.
    if (app_.Build().id == ProgramId::Kavmill) {
        commands_.Action(cmd::StockAndVise)->setText("Stock && V&ise...");
        commands_.Add(cmd::SetupAtc, "S&etup Tool Holder and ATC...");
    }
    if (app_.Build().id == ProgramId::Pelrouter) commands_.Add(cmd::SetupStockClamps, "S&tock && Clamps...");
    commands_.Add(cmd::AlwaysOnTop, "&Always on Top");
    commands_.Add(cmd::ResetWorkcell, QString());
    // Commands without a menu item still need their keys while the menu bar is hidden.
    for (const CommandKey& key : AcceleratorTable()) addAction(commands_.Action(key.id));
    // A key finds its command as it stands at the press, not as the last update pass left it.
    new CommandKeyFilter(commands_);
}

void CMainFrame::BuildMenus()
{
    const bool runwell = app_.Edition() != 0;
    const bool save3D = app_.Profile() && app_.Profile()->GetUiInt("Defaults", "Save3D", 0) != 0;
    const struct {
        const char* title;
        const MenuItem* items;
    } menus[] = {{"&File", kFileMenu},     {"&Edit", kEditMenu},       {"&View", kViewMenu},
                 {"&Program", kProgramMenu}, {"&Tools", kToolsMenu}, {"&Setup", kSetupMenu},
                 {"&3D Image", k3DMenu},    {"&Window", kWindowMenu},   {"&Help", kHelpMenu}};
    for (const auto& m : menus) {
        if (!runwell && m.items == k3DMenu) continue;
        QMenu* top = menuBar()->addMenu(QString::fromLatin1(m.title));
        QMenu* current = top;
        for (const MenuItem* item = m.items; item->text; ++item) {
            if (item->id == -1) {
                current = top->addMenu(QString::fromLatin1(item->text));
            } else if (item->id == -2) {
                current = top;
            } else if (item->id == 0) {
                current->addSeparator();
            } else {
                if (!runwell && (item->id == cmd::RunEditScreen || item->id == cmd::GraphicScreen ||
                                 item->id == cmd::StockAndVise))
                    continue;
                if (item->id == cmd::SaveWorkpiece && !save3D) continue;
                if (app_.Build().lathe && item->id == cmd::StockAndVise) continue;
                const bool routerStock = item->id == cmd::StockAndVise && app_.Build().id == ProgramId::Pelrouter;
                current->addAction(commands_.Action(routerStock ? int(cmd::SetupStockClamps) : item->id));
                if (item->id == cmd::SelectTool && app_.Build().id == ProgramId::Kavmill)
                    current->addAction(commands_.Action(cmd::SetupAtc));
            }
        }
    }
}

void CMainFrame::BuildBars()
{
    const bool runwell = app_.Edition() != 0;
    standardBar_ = addToolBar(Str(2176));
    standardBar_->setObjectName("59392");
    const std::vector<int> runwellButtons = {cmd::FileNew, cmd::FileOpen, cmd::FileSave, 0, cmd::Verify, 0,
                                             cmd::RunContinue, cmd::Pause, cmd::Stop, 0, cmd::SetCheckHome, 0,
                                             cmd::Show3D, cmd::RedirectCamera, cmd::FollowCamera, cmd::DragImage,
                                             cmd::SaveCamera, 0, cmd::ToolToCorner, cmd::ToolToPoint, 0, 33042};
    const std::vector<int> stillwellButtons = {cmd::FileNew, cmd::FileOpen, cmd::FileSave, 0, cmd::EditCut,
                                               cmd::EditCopy, cmd::EditPaste, cmd::Renumber, 0, cmd::FilePrint, 0,
                                               cmd::Verify, 0, cmd::RunContinue, cmd::Pause, cmd::Stop, 0,
                                               cmd::SetCheckHome};
    for (int id : runwell ? runwellButtons : stillwellButtons) {
        if (id == 0) {
            standardBar_->addSeparator();
            continue;
        }
        QAction* action = commands_.Has(id) ? commands_.Action(id) : commands_.Add(id, QString());
        DressToolBarAction(action);
        standardBar_->addAction(action);
    }

    if (app_.Build().lathe) {
        atcBar_ = new QToolBar(Str(2049), this);
        atcBar_->setObjectName("59406");
        for (int s = 0; s < 8; ++s) atcBar_->addAction(commands_.Add(cmd::AtcStation1 + s, QString("Station &%1").arg(s + 1)));
        atcBar_->addSeparator();
        atcBar_->addAction(commands_.Add(cmd::ConfigureTurret, "&Configure Turret..."));
    } else {
        atcBar_ = new QToolBar(Str(2177), this);
        atcBar_->setObjectName("59405");
        for (int s = 0; s < 4; ++s) atcBar_->addAction(commands_.Add(cmd::AtcStation1 + s, QString("Station &%1").arg(s + 1)));
        atcBar_->addSeparator();
        atcBar_->addAction(commands_.Add(cmd::Drawbar, "Drawbar"));
        atcBar_->addAction(commands_.Add(cmd::ConfigureAtc, "Configure ATC"));
    }
    for (QAction* action : atcBar_->actions())
        if (!action->isSeparator()) DressToolBarAction(action, app_.Build().lathe);
    addToolBar(Qt::RightToolBarArea, atcBar_);
    atcBar_->hide();

    statusBar_ = new CCustomStatBar(this);
    statusBar_->setObjectName("59393");
    statusBar_->SetIndicators(CCustomStatBar::kMainPanes);
    statusBar_->SetMessageText(Str(57345));
    statusBar_->sendCommand = [this](int id) { commands_.Execute(id); };
    setStatusBar(statusBar_);
}

void CMainFrame::UpdateStatusPanes()
{
    CCustomStatBar& bar = *statusBar_;
    MachineContext* context = Context(app_);
    bar.EnablePane(bar.CommandToIndex(1805), context && (context->flags.load() & kFlagHomed));
    bar.SetPaneText(bar.CommandToIndex(1804), QDateTime::currentDateTime().toString("h:mm AP"));
    const KeyLocks locks = keyLocks ? keyLocks() : KeyLocks{};
    bar.EnablePane(bar.CommandToIndex(59137), locks.caps);
    bar.EnablePane(bar.CommandToIndex(59138), locks.num);
    // The editor's panes: the caret line of the total, read-only, modified (the state before a run while
    // the run holds the document).
    CMDIOwnerDrawChildWnd* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(client_->activeSubWindow());
    const int line = bar.CommandToIndex(1801);
    if (!frame) {
        for (int id : {1801, 1803, 1806}) bar.EnablePane(bar.CommandToIndex(id), false);
        return;
    }
    CNCDoc* doc = frame->Document();
    int caret = 0, column = 0;
    frame->Editor()->getCursorPosition(&caret, &column);
    bar.SetPaneText(line, QString::asprintf("%6ld : %6ld", static_cast<long>(caret + 1),
                                            static_cast<long>(frame->Editor()->GetLineCount())));
    bar.EnablePane(line, true);
    bar.EnablePane(bar.CommandToIndex(1803), frame->Editor()->isReadOnly());
    bar.EnablePane(bar.CommandToIndex(1806), doc->InUse() ? doc->SavedModified() : doc->IsModified());
}

bool CMainFrame::Running() const
{
    MachineContext* context = Context(app_);
    return context && (context->flags.load() & kFlagRunning);
}

bool CMainFrame::SecurityAllows(int id) const
{
    return app_.Security().IsAllowed(static_cast<std::uint16_t>(id)) != 0;
}

bool CMainFrame::IdleRule(int id) const
{
    return !Running() && SecurityAllows(id) && !(app_.AppFlags() & kAppWizardOpen);
}

void CMainFrame::ChangeFeedOverride(double step)
{
    MachineContext* context = Context(app_);
    if (!context || (context->extraFlags.load() & 0x100)) return;
    const double factor = std::clamp(context->feedOverride.load() + step, 0.0, 2.0);
    SetFeedOverride(context, factor);
}

void CMainFrame::BuildFrameHandlers()
{
    auto always = [](CommandUi&) {};
    auto idle = [this](int id) { return [this, id](CommandUi& ui) { ui.enabled = IdleRule(id); }; };

    frameTarget_.On(cmd::AppExit, [this] { close(); }, always);
    frameTarget_.On(cmd::FeedOverrideUp, [this] { ChangeFeedOverride(0.05); }, always);
    frameTarget_.On(cmd::FeedOverrideDown, [this] { ChangeFeedOverride(-0.05); }, always);
    frameTarget_.On(cmd::AlwaysOnTop, [this] { ToggleAlwaysOnTop(); },
                    [this](CommandUi& ui) {
                        ui.checkable = true;
                        ui.checked = app_.CommandLine().alwaysOnTop;
                    });
    frameTarget_.On(cmd::Inch, [this] { app_.Control()->SetInchMode(true, false); },
                    [this, idle](CommandUi& ui) {
                        MachineContext* c = Context(app_);
                        ui.checkable = true;
                        ui.checked = c && c->units.load() == 0;
                        idle(cmd::Inch)(ui);
                    });
    frameTarget_.On(cmd::Metric, [this] { app_.Control()->SetInchMode(false, false); },
                    [this, idle](CommandUi& ui) {
                        MachineContext* c = Context(app_);
                        ui.checkable = true;
                        ui.checked = c && c->units.load() == 1;
                        idle(cmd::Metric)(ui);
                    });
    for (int n = 0; n <= 6; ++n) {
        const int id = cmd::CoordWork + n;
        frameTarget_.On(
            id,
            [this, n] {
                MachineContext* c = Context(app_);
                if (c && c->currentCoordSystem.load() != n) app_.Control()->SelectCoordSystem(n);
            },
            [this, id, n, idle](CommandUi& ui) {
                MachineContext* c = Context(app_);
                ui.checkable = true;
                ui.checked = c && c->currentCoordSystem.load() == n;
                idle(id)(ui);
            });
    }
    frameTarget_.On(cmd::SelectFont, [this] { SelectEditorFont(); },
                    [this](CommandUi& ui) { ui.enabled = SecurityAllows(cmd::SelectFont) && hasProgramDocument(); });
    for (int i = 0; i < 128; ++i) {
        frameTarget_.On(
            cmd::OutputToggle + i,
            [this, i] {
                MachineContext* c = Context(app_);
                if (!c || i >= static_cast<int>(c->outputEntries.size())) return;
                const int output = c->outputEntries[static_cast<std::size_t>(i)].number;
                SetOutputBit(c, output, !TestOutputBit(c, output));
            },
            [this, i](CommandUi& ui) {
                MachineContext* c = Context(app_);
                ui.checkable = true;
                ui.checked = c && i < static_cast<int>(c->outputEntries.size()) &&
                             TestOutputBit(c, c->outputEntries[static_cast<std::size_t>(i)].number);
                ui.enabled = c && (!Running() || ((c->flags.load() & kFlagPaused) && (c->capabilities & 0x400)));
            });
        frameTarget_.On(
            cmd::InputToggle + i,
            [this, i] {
                // Only the simulation's E-Stop and shield inputs can be switched by hand.
                MachineContext* c = Context(app_);
                if (!c || c->controllerType != 3 || i >= static_cast<int>(c->inputEntries.size())) return;
                const int input = c->inputEntries[static_cast<std::size_t>(i)].number;
                if (input != 0 && input != 1) return;
                bool on = false;
                {
                    std::lock_guard guard(c->ioLock);
                    on = !c->inputs.state.TestBit(input);
                    c->inputs.state.SetBit(input, on);
                }
                if (on) QMetaObject::invokeMethod(this, [this] { commands_.Execute(cmd::Stop); }, Qt::QueuedConnection);
            },
            [this, i](CommandUi& ui) {
                MachineContext* c = Context(app_);
                ui.checkable = true;
                if (c && i < static_cast<int>(c->inputEntries.size())) {
                    std::lock_guard guard(c->ioLock);
                    ui.checked = c->inputs.state.TestBit(c->inputEntries[static_cast<std::size_t>(i)].number);
                }
            });
    }
    frameTarget_.On(cmd::ViewStandardBar, [this] { standardBar_->setVisible(!standardBar_->isVisible()); },
                    [this](CommandUi& ui) {
                        ui.checkable = true;
                        ui.checked = standardBar_->isVisible();
                    });
}

QList<CMDIOwnerDrawChildWnd*> CMainFrame::DocumentFrames() const
{
    QList<CMDIOwnerDrawChildWnd*> frames;
    for (QMdiSubWindow* w : client_->subWindowList())
        if (auto* f = qobject_cast<CMDIOwnerDrawChildWnd*>(w)) frames.append(f);
    return frames;
}

CMDIOwnerDrawChildWnd* CMainFrame::ActiveDocumentFrame() const
{
    // The program window in front as the frame keeps it (opened, brought forward or activated last), not the client
    // area's active window: that one is none while the application is not active (just after the Open dialog, until
    // the window manager gives the focus back, which on a busy machine comes late), and the commands and the places of
    // the program windows would depend on that timing.
    if (currentDocument_ && !currentDocument_->isHidden() && DocumentFrames().contains(currentDocument_.data()))
        return currentDocument_.data();
    // Closed: the one in front of those left.
    const QList<QMdiSubWindow*> stack = client_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto* document = qobject_cast<CMDIOwnerDrawChildWnd*>(*it); document && !document->isHidden()) return document;
    return nullptr;
}

void CMainFrame::BringForward(QMdiSubWindow* window)
{
    window->raise();
    if (auto* document = qobject_cast<CMDIOwnerDrawChildWnd*>(window)) currentDocument_ = document;
    if (client_->activeSubWindow() != window) client_->setActiveSubWindow(window);
}

CMDIOwnerDrawChildWnd* CMainFrame::NewDocument()
{
    auto* frame = new CMDIOwnerDrawChildWnd;
    frame->defaultExt = app_.Prefs().defaultExt;
    frame->Document()->New(QString("Untitled%1").arg(++untitledCount_));
    frame->setWindowTitle(frame->Document()->Title());
    return AdoptDocumentFrame(frame);
}

CMDIOwnerDrawChildWnd* CMainFrame::AdoptDocumentFrame(CMDIOwnerDrawChildWnd* frame)
{
    if (app_.Profile()) frame->Editor()->SetEditorFont(ToQFont(LoadEditorFont(*app_.Profile())));
    frame->defaultDir = app_.Prefs().defaultDir;
    frame->Editor()->commandAction = [this](int id) { return commands_.Action(id); };
    frame->Editor()->running = [this] { return Running(); };
    frame->Document()->saveModifiedDocuments = [this] { return SaveModifiedDocuments(); };
    // The second activation lays the screen out for running and editing; moves make it the user's own.
    connect(frame, &CMDIOwnerDrawChildWnd::secondActivation, this, [this] {
        if (screenType_ >= kPreparationScreen && screenType_ <= kRunScreen && !placing_) {
            placing_ = true;
            SetScreen(kRunAndEditScreen);
            placing_ = false;
        }
    });
    connect(frame, &CMDIOwnerDrawChildWnd::movedByUser, this, [this] {
        if (!placing_) screenType_ = kCustomScreen;
    });
    connect(frame, &CMDIOwnerDrawChildWnd::maximizedChanged, this, [this](bool maximized) {
        const std::uint32_t flags = app_.PersistedFlags();
        app_.SetPersistedFlags(maximized ? flags & ~kPersistRestored : flags | kPersistRestored);
    });
    connect(frame, &CMDIOwnerDrawChildWnd::savedAs, this,
            [this](const QString& path) { recentFiles_->Add(path.toStdString()); });
    CMDIOwnerDrawChildWnd* previous = ActiveDocumentFrame();
    // Opened in the Preparation, Run or Graphic screen, the screen is laid out for running and editing first, the
    // program window in front at its place there: the new one opens below its title.
    MakeRoomForPrograms();
    // In front, where it can be seen: its place worked out by the frame is no move of the user's, and its activations
    // while it opens (their count depends on how often the window system moved it meanwhile) lay no screen out over
    // the place it was given.
    const bool wasPlacing = placing_;
    placing_ = true;
    client_->addSubWindow(frame);
    frame->show();
    PlaceNewDocumentFrame(frame, previous);
    BringForward(frame);
    placing_ = wasPlacing;
    return frame;
}

CMDIOwnerDrawChildWnd* CMainFrame::OpenDocumentFile(const std::filesystem::path& given)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(given, error);
    for (CMDIOwnerDrawChildWnd* frame : DocumentFrames()) {
        CNCDoc* doc = frame->Document();
        if (doc->Path() != path) continue;
        if (doc->InUse()) {
            ::Operator().MessageBox({StdStr(2116), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            return nullptr;
        }
        const auto onDisk = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path, error))
                                    .time_since_epoch())
                                .count();
        const bool newer = !error && onDisk > doc->FileTime();
        const bool modified = doc->IsModified();
        if (!newer && !modified) {
            BringForward(frame);
            return frame;
        }
        const std::uint32_t question = newer ? (modified ? 2237 : 2236) : 2150;
        MessageBoxRequest ask{FormatStr(question, {doc->Title().toStdString()}), {}, MsgButtons::YesNo,
                              MsgIcon::Question, 1};
        if (::Operator().MessageBox(ask) != AnswerYes) {
            BringForward(frame);
            return frame;
        }
        doc->SetModifiedFlag(false);
        frame->close();
        break;
    }
    auto* frame = new CMDIOwnerDrawChildWnd;
    frame->defaultExt = app_.Prefs().defaultExt;
    std::string why;
    if (!frame->Document()->Open(path, app_.Prefs().lockFiles != 0, &why)) {
        delete frame;
        ::Operator().MessageBox({why, {}, MsgButtons::Ok, MsgIcon::Error, 0});
        return nullptr;
    }
    frame->setWindowTitle(frame->Document()->Title());
    AdoptDocumentFrame(frame);
    recentFiles_->Add(frame->Document()->Path());
    // An untitled, unchanged document is put away once a real one is open beside it.
    QList<CMDIOwnerDrawChildWnd*> real, empty;
    for (CMDIOwnerDrawChildWnd* f : DocumentFrames()) {
        CNCDoc* doc = f->Document();
        const bool isReal = !doc->Path().empty() || (doc->IsModified() && doc->View()->length() > 0);
        (isReal ? real : empty).append(f);
    }
    if (real.size() == 1 && !empty.isEmpty()) {
        empty.back()->Document()->SetModifiedFlag(false);
        empty.back()->close();
    }
    return frame;
}

void CMainFrame::AutosaveDocuments()
{
    const Preferences& prefs = app_.Prefs();
    std::filesystem::path folder(prefs.autoSaveDir);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) folder = app_.DataFolder();
    bool saved = false;
    const auto frames = DocumentFrames();
    for (CMDIOwnerDrawChildWnd* frame : frames) {
        CNCDoc* doc = frame->Document();
        if (!doc->ChangedSinceAutosave()) continue;
        std::string stem = doc->Path().empty() ? doc->Title().toStdString() : doc->Path().stem().string();
        // Two open files of one name from different folders must not share one copy.
        for (CMDIOwnerDrawChildWnd* other : frames)
            if (other != frame && !doc->Path().empty() && other->Document()->Path().stem() == doc->Path().stem() &&
                other->Document()->Path() < doc->Path()) {
                stem += "~" + std::to_string(std::hash<std::string>{}(doc->Path().parent_path().string()) % 100000);
                break;
            }
        const std::filesystem::path target = folder / (stem + "." + prefs.autoSaveExt);
        SetStatusText(QString::fromStdString(FormatStr(2261, {doc->Title().toStdString()})));
        if (doc->AutoSave(target))
            saved = true;
        else
            ::Operator().MessageBox({FormatStr(2262, {target.string()}), {}, MsgButtons::Ok, MsgIcon::Error, 0});
    }
    if (saved) SetStatusText(Str(2111));
}

void CMainFrame::SelectEditorFont()
{
    if (!app_.Profile()) return;
    QFont font = ToQFont(LoadEditorFont(*app_.Profile()));
    if (askFont) {
        if (!askFont(font)) return;
    } else {
        bool ok = false;
        font = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::MonospacedFonts);
        if (!ok) return;
    }
    // The font belongs to the NC views: without one open nothing is kept.
    const auto frames = DocumentFrames();
    if (frames.isEmpty()) return;
    SaveEditorFont(*app_.Profile(), FromQFont(font));
    const QFont shared = ToQFont(LoadEditorFont(*app_.Profile()));
    for (CMDIOwnerDrawChildWnd* frame : frames) frame->Editor()->SetEditorFont(shared);
}

void CMainFrame::SetBaseTitle(const QString& title)
{
    title_->SetBase(title);
}

QString CMainFrame::BaseTitle() const
{
    return title_->Base();
}

void CMainFrame::ToggleAlwaysOnTop()
{
    auto& line = app_.CommandLine();
    line.alwaysOnTop = !line.alwaysOnTop;
    SetStaysOnTop(this, line.alwaysOnTop);
    // The window manager takes the windows that stand for this one into its new layer in an order of its own: a box
    // open meanwhile (the help window) comes in front of the bars again.
    boxes_->Raise();
}

namespace {

std::function<bool(CMainFrame&)>& VerifyFrameFactory()
{
    static std::function<bool(CMainFrame&)> factory;
    return factory;
}

}  // namespace

void CMainFrame::SetVerifyFrameFactory(std::function<bool(CMainFrame&)> factory)
{
    VerifyFrameFactory() = std::move(factory);
}

bool CMainFrame::CreateDockWindows()
{
    if (PositionBar()) return true;
    if (VerifyFrameFactory() && !DockingBar(Docking::Verify) && !VerifyFrameFactory()(*this)) return false;
    // The machine poll keeps positions and switches current (the simulated moves complete through it).
    MachineContext* context = Context(app_);
    if (context && !poll_) {
        poll_ = std::make_unique<MachinePoll>(context);
        poll_->Start();
    }
    const int width = app_.Profile() ? app_.Profile()->GetProfileInt("Settings", "PosDispWidth", 12) : 12;
    // The docking windows whose content exists, in the order of their creation: the verification window,
    // jog bar and operator panel join when they are made; Machine Info, then the position window.
    infoManager_ = std::make_unique<CInfoManager>();
    auto* info = new CMachineInfoBar(this);
    if (!info->CreateInfoView(context, app_.Build().lathe, PositionDisplayWidth(width))) {
        delete info;
        return false;
    }
    machineInfo_ = info->View();
    AddDockingWindow(Docking::Info, info);
    infoManager_->AddDisplay(machineInfo_);
    infoTimer_ = new QTimer(this);
    connect(infoTimer_, &QTimer::timeout, this, &CMainFrame::PollInfoDisplays);
    infoTimer_->start(100);
    PollInfoDisplays();

    auto* position = new CWndPos(this);
    if (!position->CreatePositionView(context, width)) {
        delete position;
        return false;
    }
    positionView_ = position->View();
    positionView_->doubleClicked = [this](bool shift) { commands_.Execute(shift ? cmd::SetPosition : cmd::GoToPosition); };
    positionView_->axisTextChanged = [this](int slot, const QString& text) { machineInfo_->SetAxisText(slot, text); };
    for (int s = 0; s < CWndPosView::kSlots; ++s)
        machineInfo_->SetAxisText(s, QString::fromStdString(positionView_->RowText(s)));
    AddDockingWindow(Docking::Position, position);
    // Both start docked at the right, the position window above Machine Info.
    splitDockWidget(position, info, Qt::Vertical);
    return true;
}

void CMainFrame::AddDockingWindow(Docking which, CDockFloat* bar)
{
    CDockFloat*& slot = docking_[static_cast<std::size_t>(which)];
    if (slot == bar) return;
    slot = bar;
    // Shown, hidden or moved by the user (not by a layout, nor by the window manager framing the start's windows): the
    // layout is the user's own.
    connect(bar, &CDockFloat::layoutChanged, this, [this] {
        if (!PlacingLayout()) screenType_ = kCustomScreen;
    });
    connect(bar, &QObject::destroyed, this, [this, which] { docking_[static_cast<std::size_t>(which)] = nullptr; });
}

CWndPos* CMainFrame::PositionBar() const
{
    return static_cast<CWndPos*>(DockingBar(Docking::Position));
}

CMachineInfoBar* CMainFrame::InfoBar() const
{
    return static_cast<CMachineInfoBar*>(DockingBar(Docking::Info));
}

QWidget* CMainFrame::GetVerifyView() const
{
    CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify) return nullptr;
    if (auto* parent = qobject_cast<CWndBtnBarChild*>(verify->Child())) return parent->Client();
    return verify->Child();
}

void CMainFrame::BuildDockingCommands()
{
    // The View menu shows and hides each docking window that exists.
    const std::pair<Docking, int> views[] = {{Docking::Position, cmd::ViewPosition}, {Docking::Info, cmd::ViewMachineInfo},
                                             {Docking::Jog, cmd::ViewJog}, {Docking::Panel, cmd::ViewPanel},
                                             {Docking::Verify, cmd::ViewVerify}};
    for (const auto& [which, id] : views) {
        frameTarget_.On(
            id,
            [this, which] {
                if (CDockFloat* bar = DockingBar(which)) bar->ShowBar(!bar->IsBarVisible());
                if (which == Docking::Verify) KeepLatheVerifyClear();
            },
            [this, which](CommandUi& ui) {
                CDockFloat* bar = DockingBar(which);
                ui.enabled = bar != nullptr;
                ui.checkable = true;
                ui.checked = bar && bar->IsBarVisible();
            });
    }
}

void CMainFrame::PollInfoDisplays()
{
    MachineContext* context = Context(app_);
    if (!infoManager_ || !context || !context->hooks) return;
    const int mode = CurrentRunMode();
    if (mode != infoManager_->RunMode()) {
        if (mode == 0) ClearInfoBlock();
        infoManager_->SetRunMode(mode);
    }
    const InfoSnapshot snapshot = TakeInfoSnapshot(context);
    // A change of units hands every value out again (the feed in the new unit).
    const int units = context->units.load();
    if (units != infoUnits_) {
        infoUnits_ = units;
        infoManager_->UpdateInfoDisplays(snapshot, true);
    }
    infoManager_->Poll(snapshot);
}

bool CMainFrame::StopMachinePoll()
{
    if (infoTimer_) infoTimer_->stop();
    if (poll_) {
        // A pass of the poll may wait for this thread (the 3D sends): its events are served meanwhile. One of
        // them may close the program and stop the poll again: that inner stop finds no poll, and the one being
        // stopped here lives until its stop has returned.
        const std::unique_ptr<MachinePoll> poll = std::move(poll_);
        pollGivenUp_ = !poll->Stop(pollStopTimeout,
                                   [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    // The position server goes with the machine context: its client is given back first.
    if (positionView_) positionView_->Detach();
    return !pollGivenUp_;
}

void CMainFrame::SetStatusText(const QString& text)
{
    statusBar_->SetMessageText(text);
}

QString CMainFrame::StatusText() const
{
    return statusBar_->MessageText();
}

void CMainFrame::OnTimerTick(bool foreground)
{
    if (app_.AppFlags() & (kAppStarting | kAppExiting)) return;
    MachineContext* context = Context(app_);
    if (!context) return;
    bool quickRunInput = false;
    {
        std::lock_guard guard(context->ioLock);
        quickRunInput = context->inputs.state.TestBit(124);
    }
    if (quickRunInput && !Running() && isEnabled() && foreground) commands_.Execute(cmd::QuickRun);
    FollowControlInputs();
}

void CMainFrame::FollowControlInputs()
{
    MachineContext* context = Context(app_);
    BitSet256 inputs;
    BitSet256 outputs;
    {
        std::lock_guard guard(context->ioLock);
        inputs = context->inputs.state;
        outputs = context->outputs.state;
    }
    if (!firstTick_) {
        for (std::size_t i = 0; i < context->outputEntries.size(); ++i) {
            const OutputEntry& entry = context->outputEntries[i];
            if (entry.controlInput == 0) continue;
            const bool now = inputs.TestBit(entry.controlInput);
            if (now == lastInputs_.TestBit(entry.controlInput)) continue;
            const bool on = outputs.TestBit(entry.number);
            if (now != on) {
                const int id = cmd::OutputToggle + static_cast<int>(i);
                QMetaObject::invokeMethod(this, [this, id] { commands_.Execute(id); }, Qt::QueuedConnection);
            }
        }
    }
    firstTick_ = false;
    lastInputs_ = inputs;
}

void CMainFrame::OnIdleNotify(int count)
{
    if (count != 6) return;
    // The docking windows and the message bar update their hover state and prompts.
    for (CDockFloat* bar : docking_)
        if (bar) bar->OnIdleNotify();
    IdleNotifyEvent idle;
    QCoreApplication::sendEvent(messageBar_, &idle);
    if (!(app_.AppFlags() & kAppLayoutRestored)) return;
    app_.ClearAppFlags(kAppLayoutRestored);
    // After a layout restore each docked tool bar checks once whether it belongs on a row of its own.
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isWindow() || toolBarArea(bar) == Qt::NoToolBarArea) continue;
        RedockEvent redock(bar->pos());
        QCoreApplication::sendEvent(bar, &redock);
    }
}

void CMainFrame::ShowPrompt(const QString& text)
{
    statusBar_->SetMessageText(text);
}

void CMainFrame::RestorePrompt()
{
    statusBar_->SetMessageText(Str(57345));
}

QString CMainFrame::IoButtonPrompt(int id) const
{
    MachineContext* c = Context(app_);
    if (!c) return {};
    if (id >= cmd::OutputToggle && id < cmd::OutputToggle + 128) {
        const int bit = GetOutputBit(id - cmd::OutputToggle);
        if (bit < 0) return {};
        const bool on = TestOutputBit(c, bit);
        return QString::fromStdString(FormatStr(2180, {GetOutputDesc(bit), GetOutputStateText(bit, on)}));
    }
    if (id >= cmd::InputToggle && id < cmd::InputToggle + 128) {
        const int bit = GetInputBit(id - cmd::InputToggle);
        if (bit < 0) return {};
        bool on = false;
        {
            std::lock_guard guard(c->ioLock);
            on = c->inputs.state.TestBit(bit);
        }
        return QString::fromStdString(FormatStr(2181, {GetInputDesc(bit), GetInputStateText(bit, on)}));
    }
    return {};
}

QString CMainFrame::IoButtonTip(int id) const
{
    std::string text;
    if (id >= cmd::OutputToggle && id < cmd::OutputToggle + 128) {
        if (const int bit = GetOutputBit(id - cmd::OutputToggle); bit >= 0) text = GetOutputDesc(bit);
    } else if (id >= cmd::InputToggle && id < cmd::InputToggle + 128) {
        if (const int bit = GetInputBit(id - cmd::InputToggle); bit >= 0) text = GetInputDesc(bit);
    }
    return QString::fromStdString(text).left(80);
}

bool CMainFrame::QueryEndSession()
{
    return !Running();
}

CHelpWindow* CMainFrame::HelpWindow()
{
    // The edition's own guide: the Stillwell guide has no chapter on the 3D cell it lacks.
    if (!help_)
        help_ = new CHelpWindow(HelpGuideFolder(app_.ProgramFolder(), app_.Build().id, app_.Edition()),
                                QString::fromStdString(app_.Title()) + " Help", this);
    return help_;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    for (CMDIOwnerDrawChildWnd* frame : DocumentFrames())
        if (frame->Document()->InUse()) {
            ::Operator().MessageBox({StdStr(2178), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            event->ignore();
            return;
        }
    if (Running()) {
        ::Operator().MessageBox({StdStr(2178), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        event->ignore();
        return;
    }
    if (app_.AppFlags() & kAppWizardOpen) {
        ::Operator().MessageBox({StdStr(2179), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        event->ignore();
        return;
    }
    // Each program window asks about its changes first: a program saved now (an untitled one by Save As) is in the
    // list of open documents the next start reopens.
    QList<CMDIOwnerDrawChildWnd*> answered;
    for (CMDIOwnerDrawChildWnd* frame : DocumentFrames()) {
        if (!frame->QueryClose()) {
            for (CMDIOwnerDrawChildWnd* asked : answered) asked->ForgetCloseAnswer();
            event->ignore();
            return;
        }
        answered.append(frame);
    }
    // The window state (with the documents still open) is kept for the next start, unless the start-up
    // never finished or the settings are read-only; the screen layout in every case.
    if (!(app_.AppFlags() & (kAppStarting | kAppSettingsReadOnly))) SerializeWindowState(true);
    if (app_.Profile()) app_.Profile()->WriteProfileInt("Settings", "LastScreenPos", screenType_);
    client_->closeAllSubWindows();
    // The 3D window only hides when closed: it goes with the main window.
    for (QMdiSubWindow* left : client_->subWindowList())
        if (left != graphicFrame_) {
            event->ignore();
            return;
        }
    // The tool changer's warning about stations left raised or an open drawbar comes now, in front of the main window
    // still standing; the settings write at the end, after the window has gone, would give it alone.
    if (!(app_.AppFlags() & kAppStarting) && app_.MachineSetUp()) WarnAboutAtcAtExit(app_.Control()->Context());
    timer_->stop();
    StopMachinePoll();
    logo_->hide();
    if (help_) help_->close();
    // The floating bars are windows of their own that only hide when closed: they go with the main window, or
    // they would stay on the screen of a program that has ended.
    for (CFloatFrame* bar : findChildren<CFloatFrame*>()) bar->hide();
    event->accept();
    emit closed();
}
