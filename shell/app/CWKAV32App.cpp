#include "shell/app/CWKAV32App.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QResource>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/StepperSettings.h"
#include "core/controllers/TestController.h"
#include "core/engine/Interpreter.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/MachineConfig.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/ToolChanger.h"
#include "driver/CardDiscovery.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheDefaults.h"
#include "lathe/LatheTools.h"
#include "platform/IniDocument.h"
#include "platform/NamedEvent.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/Trace.h"
#include "shell/app/AfterShownWork.h"
#include "shell/app/CDlgAbout.h"
#include "shell/app/CDlgCtlInit.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CHelpWindow.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CTipDlg.h"
#include "shell/app/FrameExtensions.h"
#include "shell/app/InstanceChannel.h"
#include "shell/app/MotionCardSetup.h"
#include "shell/app/ProgramEngine.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ReadOnlySettings.h"
#include "shell/base/ShellStrings.h"
#include "shell/base/ShellUtilities.h"
#include "shell/documents/NCDocRun.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorSettings.h"
#include "shell/widgets/FileDialogFit.h"
#include "shell/widgets/ProgramFileIconProvider.h"

namespace {

// How long a second start waits for the running program to come forward before it shows its box all the same: a
// bound for a program that does not answer or a window manager that does not give it the keyboard; the answer
// normally comes as soon as the running program is in front.
constexpr int kRaiseWaitMs = 3000;

// The main window, or a window that stands for it (a floating bar, a dialog), has the keyboard: the window manager
// has brought the program in front.
bool HasKeyboard(const QWidget* mainWindow)
{
    const QWindow* own = mainWindow ? mainWindow->windowHandle() : nullptr;
    for (const QWindow* window = QGuiApplication::focusWindow(); own && window; window = window->transientParent())
        if (window == own) return true;
    return false;
}

int IsShuttingDown()
{
    const CWKAV32App* app = CWKAV32App::Instance();
    return app && (app->AppFlags() & kAppExiting) ? 1 : 0;
}

std::int64_t SystemNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Writes the starting ramp table into a program INI that holds none: without one the stepper controller cannot
// start, and a machine start never reaches the card.
void PlaceStartingRampTable(const std::filesystem::path& programIni)
{
    plat::Profile file(programIni);
    if (file.HasKey("Settings", "RampTable")) return;
    plat::ProfileBatch batch;
    batch.WriteString("Settings", "RampUpdateRate", std::to_string(kStartingRampUpdateRate));
    batch.WriteString("Settings", "RampSteps", std::to_string(kStartingRampSteps));
    batch.WriteString("Settings", "RampTable", kStartingRampTable);
    if (!file.Apply(batch)) plat::trace("the starting ramp table could not be written to the program INI");
}

// Writes the starting tool library into a program INI that holds none (no materials, no tools).
void PlaceStartingToolLibrary(const std::filesystem::path& programIni)
{
    plat::Profile file(programIni);
    if (file.HasKey("ToolMaterials", "ToolMaterialCount") || file.HasKey("Tools", "ToolCount")) return;
    plat::ProfileBatch batch;
    std::string section;
    std::string text = kStartingToolLibrary;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            batch.WriteString(section, line.substr(0, eq), line.substr(eq + 1));
        }
    }
    if (!file.Apply(batch)) plat::trace("the starting tool library could not be written to the program INI");
}

// Writes the program's starting settings (the resource "Starting/<program INI>", where the program has one) into
// its program INI, each key only where the file lacks it: what a user or an earlier start wrote stays. A program
// INI made before a starting key was shipped gets it at its next start.
void PlaceStartingSettings(const std::filesystem::path& programIni, std::string_view name)
{
    QFile resource(":/Starting/" + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!resource.open(QIODevice::ReadOnly)) return;
    const QByteArray text = resource.readAll();
    const plat::IniDocument starting(std::string_view(text.constData(), std::size_t(text.size())));
    plat::Profile file(programIni);
    plat::ProfileBatch batch;
    for (const std::string& section : starting.SectionNames())
        for (const std::string& key : starting.KeyNames(section))
            if (!file.HasKey(section, key)) batch.WriteString(section, key, starting.Find(section, key).value_or(""));
    if (!batch.Empty() && !file.Apply(batch)) plat::trace("the starting settings could not be written to the program INI");
}

}  // namespace

ShellEnvironment ShellEnvironment::FromProcess()
{
    ShellEnvironment env;
    env.programFolder = plat::programFolder();
    env.roots = plat::FolderRoots::fromEnvironment(env.programFolder.parent_path() / "share");
    env.runtimeFolder = plat::runtimeFolder();
    env.now = SystemNow;
    env.sysfsRoot = kSysfsPciDevices;
    const char* emulated = std::getenv("WKAV_EMULATED_CARD");
    env.emulatedCard = emulated && std::string_view(emulated) == "1";
    const char* simulation = std::getenv(kSimulationVariable);
    env.forcedSimulation = simulation && std::string_view(simulation) == "1";
    return env;
}

CWKAV32App::CWKAV32App(const ProgramBuild& build, ShellEnvironment environment, QObject* parent)
    : QObject(parent), build_(build), env_(std::move(environment))
{
    SetCurrent(this);
    if (!env_.now) env_.now = SystemNow;
    RegisterShellStrings();
    control_ = std::make_unique<CControl>();
    exitEvent_ = plat::createNamedEvent(plat::kAppExitEventName, plat::Event::Reset::Manual, false);
    exitEvent_->reset();
    mutex_ = std::make_unique<plat::AppMutex>(plat::kAppMutexName, env_.runtimeFolder);
    lastAutosaveTick_ = NowTicks();
    afterShown_ = new AfterShownWork(this);
}

CWKAV32App::~CWKAV32App()
{
    delete mainFrame_.data();
    if (operator_ && &::Operator() == operator_.get()) SetOperator(nullptr);
    Forget(this);
}

CMainFrame* CWKAV32App::MainFrame() const
{
    return mainFrame_.data();
}

void CWKAV32App::AfterMainWindowShown(std::function<void()> work)
{
    if (afterShown_) afterShown_->Add(std::move(work));
}

void CWKAV32App::FinishStartupWork()
{
    if (afterShown_) afterShown_->RunNow();
}

bool CWKAV32App::StartupWorkPending() const
{
    return afterShown_ && afterShown_->Pending();
}

CWKAV32App* CWKAV32App::Instance()
{
    // The application object is the only implementation of the shell's services.
    return static_cast<CWKAV32App*>(Current());
}

std::int64_t CWKAV32App::NowTicks() const
{
    plat::Clock& clock = env_.clock ? *env_.clock : plat::SystemClock::instance();
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

void CWKAV32App::SetAppFlags(std::uint32_t mask)
{
    if (profile_) profile_->SetAppFlags(mask);
}

void CWKAV32App::ClearAppFlags(std::uint32_t mask)
{
    if (profile_) profile_->ClearAppFlags(mask);
}

bool CWKAV32App::MachineSetUp() const
{
    return control_ && control_->Context() && control_->Context()->hooks;
}

bool CWKAV32App::IsRunning() const
{
    return MachineSetUp() && (control_->Context()->flags.load() & kFlagRunning);
}

bool CWKAV32App::InitApplication()
{
    plat::Profile cnc(env_.programFolder / "CNC.INI");
    allUsers_ = cnc.GetInt("General", "AllUsers", 0);
    edition_ = cnc.GetInt("General", "Program", 0);
    title_ = build_.Title(edition_);
    // The operator of the core (message boxes, status texts, the run's messages) from the first word on: the
    // start-up's own messages (the data folders, "Application Already Running") are boxes too, not silence.
    operator_ = std::make_unique<ShellOperator>();
    operator_->SetTitle(QString::fromStdString(title_));
    if (env_.installOperator) SetOperator(operator_.get());
    plat::DataFolders folders(env_.roots);
    documentsFolder_ = folders.documentsFolder(title_, allUsers_ != 0);
    dataFolder_ = folders.dataFolder(title_, allUsers_ != 0);
    if (documentsFolder_.empty()) ShowStartupMessage(std::string(plat::kFolderFailureDocuments), true);
    if (dataFolder_.empty()) ShowStartupMessage(std::string(plat::kFolderFailureData), true);
    profile_ = std::make_unique<AppProfile>(dataFolder_, std::string(build_.programIni), std::string(build_.uiWord));
    if (qApp) qApp->setApplicationName(QString::fromStdString(title_));
    return !documentsFolder_.empty() && !dataFolder_.empty();
}

void CWKAV32App::ShowStartupMessage(const std::string& text, bool error)
{
    ::Operator().MessageBox({text, title_, MsgButtons::Ok, error ? MsgIcon::Error : MsgIcon::Information, 0});
}

bool CWKAV32App::InitDataFolders()
{
    plat::DataFolders folders(env_.roots);
    if (allUsers_) {
        if (folders.checkCommonDataFolders(title_)) return true;
        ShowStartupMessage(plat::startupErrorText(6), true);
        return false;
    }
    const plat::InitResult r = folders.initUserDataFolders(title_, env_.programFolder, env_.now());
    if (r.result < 0) {
        ShowStartupMessage(plat::startupErrorText(r.error), true);
        return false;
    }
    if (r.result == 1) ShowStartupMessage(std::string(plat::kInitSuccessText), false);
    return true;
}

bool CWKAV32App::TakeMutex()
{
    const QString channelName = QString::fromLatin1(plat::kAppMutexName.data(), plat::kAppMutexName.size()) + ".sock";
    channel_ = std::make_unique<InstanceChannel>(QString::fromStdString(env_.runtimeFolder.string()), channelName);
    if (!mutex_->tryLock()) {
        if (const int error = mutex_->openError()) {
            // Not another program: the lock itself cannot be had. Say so, and where.
            ::Operator().MessageBox({"The program cannot check whether another control program is running: its "
                                     "lock file " + mutex_->path().string() + " cannot be opened (" +
                                         std::strerror(error) + ").",
                                     title_, MsgButtons::Ok, MsgIcon::Error, 0});
            return false;
        }
        // The running program first, so that the box comes in front of it and keeps the keyboard; the box in
        // front of every window, as the running one may be hidden behind another program. Nothing is written: the
        // settings are the running program's.
        channel_->RaiseRunning(kRaiseWaitMs);
        MessageBoxRequest box{StdStr(2199), title_, MsgButtons::Ok, MsgIcon::Error, 0};
        box.systemModal = true;
        ::Operator().MessageBox(box);
        return false;
    }
    SetAppFlags(kAppOwnsMutex);
    channel_->Listen();
    const bool windows = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    connect(channel_.get(), &InstanceChannel::raiseRequested, this, [this, windows] {
        emit raiseRequested();
        if (!windows || !mainFrame_ || !mainFrame_->isVisible()) {
            channel_->Answer();  // nothing on the screen to bring forward (yet)
            return;
        }
        if (mainFrame_->isMinimized()) mainFrame_->showNormal();
        mainFrame_->raise();
        mainFrame_->activateWindow();
        if (!HasKeyboard(mainFrame_)) return;  // answered once the window manager has given it the keyboard
        // Out to the window system before the caller hears of it: its box must come after, in front.
        QGuiApplication::sync();
        channel_->Answer();
    });
    // A minimised main window is activated only once the window manager has mapped it again; only then is the
    // program in front, and the second start's box may come (else the late activation takes the box's keyboard).
    if (windows)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, channel_.get(), [this] {
            if (HasKeyboard(mainFrame_)) channel_->Answer();
        });
    return true;
}

void CWKAV32App::LoadResourcePack()
{
    // A pack holds only texts and pictures: it is never loaded as code.
    const std::string name = profile_->GetProfileString("CUSTOMIZE", "Resources", "");
    if (name.empty()) return;
    std::filesystem::path path(name);
    if (path.is_relative()) path = dataFolder_ / path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    if (path.extension() == ".rcc")
        QResource::registerResource(QString::fromStdString(path.string()));
    else
        plat::StringTable::global().loadResourceFile(path);
}

int CWKAV32App::AskConnection()
{
    if (connectionChoice) return connectionChoice();
    CDlgCtlInit dialog(QString::fromLatin1(build_.name.data(), static_cast<int>(build_.name.size())),
                       mainFrame_);
    const int result = dialog.exec();
    if (splash_) splash_->repaint();
    return result == kCtlInitRetry || result == kCtlInitSimulate ? result : kCtlInitExit;
}

bool CWKAV32App::ConnectMachine(int machine)
{
    MachineContext* context = control_->Context();
    auto choose = [](void* self) {
        switch (static_cast<CWKAV32App*>(self)->AskConnection()) {
        case kCtlInitRetry: return ConnectChoice::Retry;
        case kCtlInitSimulate: return ConnectChoice::Simulate;
        default: return ConnectChoice::Exit;
        }
    };
    return RunConnectionLoop(context, machine, choose, this) == ControlStart::Connected;
}

void CWKAV32App::LoadToolLibraryWithChecks()
{
    // The lathes keep their tools in a library of their own, in the same program INI.
    if (build_.lathe) {
        latheTools_ = std::make_unique<CTToolLibrary>();
        StartLatheToolLibrary(*latheTools_, ProgramIniPath());
        SetLatheToolLibrary(latheTools_.get());
        return;
    }
    // A program INI that has never held a tool library starts with the starting one: its materials and
    // the reference tool.
    PlaceStartingToolLibrary(ProgramIniPath());
    toolLibrary_ = std::make_unique<CToolLibrary>();
    if (!LoadToolLibrary(toolLibrary_.get(), ProgramIniPath()))
        ::Operator().MessageBox({StdStr(2134), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    const int check = toolLibrary_->CheckMaterials();
    if (check & 1) {
        ::Operator().MessageBox({StdStr(2135), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        auto material = std::make_unique<ToolMaterial>();
        material->name = StdStr(2137);
        material->category = 0;
        material->factor = 1.0;
        toolLibrary_->AddMaterial(std::move(material));
        // The material created is kept: the warning does not come back at the next start.
        if (!SaveToolLibrary(toolLibrary_.get(), ProgramIniPath()))
            plat::trace("the tool library could not be written to the program INI");
    } else if (check & 2) {
        ::Operator().MessageBox({StdStr(2136), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    }
    SetActiveToolLibrary(toolLibrary_.get());
}

void CWKAV32App::LoadSaveSettings(bool save)
{
    const std::filesystem::path securityFile = SecurityFilePath(dataFolder_);
    if (!save) {
        prefs_.Load(*profile_, build_, documentsFolder_);
        std::error_code error;
        // A missing or refused table lifts whatever an administrator forbade: after the first start (when
        // the user-interface settings exist) that is said, not done silently.
        const bool expected = std::filesystem::exists(securityFile, error) ||
                              std::filesystem::exists(profile_->UiFilePath(), error);
        if (!security_.Load(securityFile)) {
            if (expected)
                ::Operator().MessageBox({"The command security table could not be read; every command is allowed "
                                         "until an administrator sets it again.",
                                         {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            security_.Build(build_.securityIds.data(), static_cast<int>(build_.securityIds.size()));
            security_.SetAll(1);
            // A first start writes its table at once: a program that ends without its exit (killed, the power
            // lost) must not warn of a lost table at the next start.
            if (!expected) security_.Save(securityFile);
        }
        security_.SetMode(prefs_.initialMode);
        persistedFlags_ = static_cast<std::uint32_t>(profile_->GetProfileInt("Settings", "AppFlags", 0));
        LoadSaveEditorSettings(*profile_, false);
        return;
    }
    const std::uint32_t machineFlags = MachineSetUp() ? control_->Context()->flags.load() : 0;
    if (!prefs_.Save(*profile_, machineFlags)) plat::trace("preferences could not be written to the user-interface settings file");
    security_.Save(securityFile);
    profile_->WriteProfileInt("Settings", "AppFlags", static_cast<int>(persistedFlags_));
    LoadSaveEditorSettings(*profile_, true);
}

bool CWKAV32App::InitInstance(const std::vector<std::string>& arguments)
{
    // 2. Data folders.
    if (!InitDataFolders()) return false;
    // 3. Start-up in progress.
    SetAppFlags(kAppStarting);
    // 4. One control program at a time.
    if (!TakeMutex()) return false;
    // 7. Resource pack.
    LoadResourcePack();
    // 10. Debug (9., the geometry tolerance, once the machine settings can be read, below).
    debug_ = profile_->GetProfileInt("Settings", "Debug", 0);

    // The core's layers join the machine context.
    ContextExtensions& ext = GetContextExtensions();
    RegisterMachineConfig();
    RegisterInterpreterExtensions();
    RegisterToolChangerExtensions();
    RegisterTestController();
    RegisterStepController();
    RegisterRunControl();
    ext.attachDocument = [](MachineContext* context, void* document) {
        return static_cast<CNCDoc*>(document)->AttachToEngine(context) ? 1 : 0;
    };
    InstallProgramViewListener(true);
    ext.isShuttingDown = IsShuttingDown;
    InstallProgramEngine(build_);
    settings_ = std::make_unique<ProfileSettingsReader>(ProgramIniPath());
    control_->Context()->settings = settings_.get();
    LoadGeometryTolerance(control_->Context());

    // 13. Main frame.
    InstallFileDialogFit();
    mainFrame_ = new CMainFrame(*this);
    operator_->SetMainWindow(mainFrame_);
    connect(operator_.get(), &ShellOperator::statusText, mainFrame_, &CMainFrame::SetStatusText);
    connect(operator_.get(), &ShellOperator::stopRequested, mainFrame_,
            [this] { mainFrame_->Commands().Execute(cmd::Stop); });
    // The run's messages go to the message bar.
    CDlgMsg* bar = mainFrame_->MessageBar();
    connect(operator_.get(), &ShellOperator::runStatus, bar, &CDlgMsg::OnRunStatus);
    connect(operator_.get(), &ShellOperator::runPrompt, bar, &CDlgMsg::OnRunPrompt);
    connect(operator_.get(), &ShellOperator::runEnded, bar, &CDlgMsg::OnRunEnded);
    connect(operator_.get(), &ShellOperator::chainOpen, bar, &CDlgMsg::OnChainOpen);
    operator_->SetMessageBarPresent(true);
    if (profile_) bar->MessageButton()->LoadColors(*profile_);
    CommandTarget& target = mainFrame_->AppTarget();
    target.On(cmd::OnLine, [this] { SetMachineMode(1); }, [this](CommandUi& ui) {
        ui.checkable = true;
        ui.checked = MachineSetUp() && control_->Context()->controllerType != 3;
    });
    target.On(cmd::Simulation, [this] { SetMachineMode(0); }, [this](CommandUi& ui) {
        ui.checkable = true;
        ui.checked = MachineSetUp() && control_->Context()->controllerType == 3;
    });

    target.On(cmd::FileNew, [this] { mainFrame_->NewDocument(); }, [](CommandUi&) {});
    target.On(cmd::TipOfTheDay, [this] { CTipDlg(env_.programFolder, *profile_, mainFrame_).exec(); },
              [](CommandUi&) {});
    target.On(cmd::About, [this] {
        // The version the program file carries (none when it carries none).
        std::string version;
        GetFileVersionText("/proc/self/exe", version);
        CDlgAbout(QString::fromStdString(title_), version, mainFrame_).exec();
    }, [](CommandUi&) {});
    target.On(cmd::FileOpen, [this] { OnFileOpen(); }, [](CommandUi&) {});
    target.On(cmd::Help, [this] { OnHelp(false); }, [](CommandUi&) {});
    target.On(cmd::HelpIndex, [this] { OnHelp(true); }, [](CommandUi&) {});
    target.On(cmd::SaveWorkspace, [this] { SaveWorkspaceAs(); }, [](CommandUi&) {});
    // Opening a workspace restarts the program: not while a program runs, and as the security table says.
    target.On(cmd::OpenWorkspace, [this] { OpenWorkspace(); },
              [this](CommandUi& ui) { ui.enabled = mainFrame_ && mainFrame_->IdleRule(cmd::OpenWorkspace); });
    CommandTarget& frameTarget = mainFrame_->FrameTarget();
    frameTarget.On(cmd::SaveSettings, [this] { mainFrame_->SaveSettingsCommand(); },
                   [this](CommandUi& ui) { ui.enabled = mainFrame_->IdleRule(cmd::SaveSettings); });
    frameTarget.On(cmd::RestoreSettings, [this] { mainFrame_->RestoreSettingsCommand(); },
                   [this](CommandUi& ui) { ui.enabled = mainFrame_->IdleRule(cmd::RestoreSettings); });
    // The desktop session does not end under a running program.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
            if (mainFrame_ && !mainFrame_->QueryEndSession() && session.allowsInteraction()) session.cancel();
        });
    autosave = [this] { mainFrame_->AutosaveDocuments(); };

    // 14. Command line and the option list.
    commandLine_.Parse(arguments, documentsFolder_);
    StoreArgs(arguments);
    // 15. Machine or simulation.
    int machine = profile_->GetProfileInt("Settings", "DefaultMachine", 1) != 0 ? 1 : 0;
    forcedSimulation_ = MachineOptionChoosesSimulation(arguments) || env_.forcedSimulation;
    if (forcedSimulation_) machine = 0;
    // 16. The data folder is the current directory (code files and tables are read from it).
    std::error_code error;
    std::filesystem::current_path(dataFolder_, error);
    // 17. Splash.
    if (!connectionChoice) {
        splash_ = std::make_unique<CDlgCtlSplash>(CDlgCtlSplash::DefaultPicture(QString::fromStdString(title_)));
        splash_->show();
        splash_->repaint();
    }
    // 18. Connection loop, with the machine's card (or the emulated one) reachable and a ramp to run it with.
    PlaceStartingRampTable(ProgramIniPath());
    // The program's own starting settings (the Zormill's: the largest stock its clamps hold).
    PlaceStartingSettings(ProgramIniPath(), build_.programIni);
    // A lathe adds its axes' travel and its starting tools where the program INI lacks them.
    if (build_.lathe &&
        !PlaceLatheDefaults(ProgramIniPath(),
                            build_.id == ProgramId::Kavlathe ? LatheKind::Kavlathe : LatheKind::Zorlathe))
        plat::trace("the lathe's starting settings could not be written to the program INI");
    card_ = std::make_unique<MotionCardSetup>();
    card_->Register(env_.sysfsRoot, profile_->GetProfileString("Settings", "CardPciId", ""), env_.emulatedCard);
    if (card_->Emulated()) mainFrame_->SetBaseTitle(mainFrame_->BaseTitle() + " - Emulated Motion Card");
    if (!ConnectMachine(machine)) {
        splash_.reset();
        return false;
    }
    // 21. Preferences, security table, persisted flags.
    LoadSaveSettings(false);
    // 22, 23. Tool library; the clients and the tool kept from the last session.
    LoadToolLibraryWithChecks();
    control_->RefreshClients();
    control_->SaveToolState(false);
    // The dialogs and commands of the libraries above the shell.
    RunFrameExtensions(*this);
    // 24. The program file the command line named.
    if (commandLine_.loadFile) mainFrame_->OpenDocumentFile(commandLine_.loadPath);
    // 26. Docking windows, window state, show.
    if (!mainFrame_->CreateDockWindows()) {
        splash_.reset();
        return false;
    }
    mainFrame_->SerializeWindowState(false);
    mainFrame_->ShowAfterStart();
    // What waited for the window (the 3D cell) runs once it is on screen.
    afterShown_->Arm(mainFrame_);
    // 27. Start-up done.
    ClearAppFlags(kAppStarting);
    mainFrame_->activateWindow();
    splash_.reset();
    // 28. The tip of the day (not in a scripted start, which nobody watches).
    if (!connectionChoice && ShowTipsAtStartup(*profile_)) CTipDlg(env_.programFolder, *profile_, mainFrame_).exec();
    // 29. Last screen.
    mainFrame_->SetScreenType(profile_->GetProfileInt("Settings", "LastScreenPos", mainFrame_->ScreenType()));

    idleTimer_ = new QTimer(this);
    connect(idleTimer_, &QTimer::timeout, this, &CWKAV32App::OnIdle);
    idleTimer_->start(100);
    // exit(), not quit(): quit() asks every window to close first and gives up when one refuses, and the floating
    // bars and the 3D window only hide when asked.
    connect(mainFrame_, &CMainFrame::closed, this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return true;
}

void CWKAV32App::OnIdle()
{
    if (!MachineSetUp() || (AppFlags() & (kAppStarting | kAppExiting))) return;
    MachineContext* context = control_->Context();
    if (mainFrame_) mainFrame_->OnIdleNotify(6);
    if (!(context->flags.load() & kFlagRunning)) {
        PollSwitches(context);
        PublishChangedPositions(context);
    }
    if (IsConnectionCheckDue(context) && !CheckControllerConnection(context) && mainFrame_)
        QMetaObject::invokeMethod(mainFrame_, [this] { mainFrame_->close(); }, Qt::QueuedConnection);
    const std::int64_t now = NowTicks();
    if (prefs_.autoSave && !(context->flags.load() & kFlagRunning) &&
        now - lastAutosaveTick_ >= static_cast<std::int64_t>(prefs_.autoSaveDelay) * 60000) {
        if (autosave) autosave();
        lastAutosaveTick_ = now;
    }
}

void CWKAV32App::OnFileOpen()
{
    const QString ext = QString::fromStdString(prefs_.defaultExt);
    const QString filter = Str(2018).replace("%1", ext) + " (*." + ext + " *." + ext.toLower() + ");;" + Str(61442) +
                           " (*)";
    const QString path = AskProgramFileToOpen(mainFrame_, Str(61440), QString::fromStdString(prefs_.defaultDir), filter);
    if (!path.isEmpty()) mainFrame_->OpenDocumentFile(path.toStdString());
}

void CWKAV32App::OnHelp(bool index)
{
    if (!mainFrame_) return;
    CHelpWindow* help = mainFrame_->HelpWindow();
    help->PlaceOver(mainFrame_);
    help->ShowPage(index ? "keywords.html" : "index.html");
}

void CWKAV32App::SetMachineMode(int machine)
{
    MessageBoxRequest ask{"Warning: If you change the Mode, the application\nwill be restarted for the changes to "
                          "take effect.\nAre you sure you want to change the Mode?",
                          {}, MsgButtons::YesNo, MsgIcon::Question, 1};
    if (::Operator().MessageBox(ask) != AnswerYes) return;
    profile_->WriteProfileInt("Settings", "DefaultMachine", machine ? 1 : 0);
    // On-Line asked for is On-Line after the restart, whatever the command line forced before.
    if (machine) forcedSimulation_ = false;
    SetAppFlags(kAppRestart);
    if (mainFrame_)
        QMetaObject::invokeMethod(mainFrame_, [this] { mainFrame_->Commands().Execute(cmd::AppExit); },
                                  Qt::QueuedConnection);
}

CWKAV32App::RestartCommand CWKAV32App::MakeRestartCommand() const
{
    RestartCommand command;
    command.program = env_.programFolder / "rekindler";
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    command.arguments = {self.string(), std::string(plat::kAppMutexName)};
    command.folder = env_.programFolder;
    command.simulation = forcedSimulation_;
    return command;
}

int CWKAV32App::ExitInstance()
{
    // Start-up work that never ran (a start that failed, a window closed at once) is dropped.
    afterShown_->Drop();
    if (!(AppFlags() & kAppOwnsMutex)) return 0;
    if (idleTimer_) idleTimer_->stop();
    std::error_code error;
    savedDirectory_ = std::filesystem::current_path(error);
    exitEvent_->set();
    exitTrace.push_back("exit event");
    // A poll stuck in the controller is given up on after its time-out; the machine context it may still
    // be in then stays allocated until the process ends.
    const bool pollEnded = !mainFrame_ || mainFrame_->StopMachinePoll();
    if (!pollEnded) exitTrace.push_back("poll given up");
    InstallProgramViewListener(false);
    if (operator_) operator_->SetMessageBarPresent(false);
    std::filesystem::current_path(dataFolder_, error);
    // Worker threads end before the context they work on is freed.
    workers_.WaitAll(std::chrono::milliseconds(10000));
    exitTrace.push_back("workers");
    if (!(AppFlags() & kAppStarting) && MachineSetUp()) {
        SetAppFlags(kAppExiting);
        control_->SaveToolState(true);
        if (pollEnded)
            ShutdownMachineContext(control_->Context());
        else
            HaltMachine(control_->Context());
        LoadSaveSettings(true);
        exitTrace.push_back("machine");
    }
    SetActiveToolLibrary(nullptr);
    if (latheTools_) {
        if (!(AppFlags() & kAppSettingsReadOnly) && !SaveLatheToolLibraryAtExit(*latheTools_, ProgramIniPath()))
            plat::trace("the lathe tool library could not be written to the program INI");
        SetLatheToolLibrary(nullptr);
    }
    delete mainFrame_.data();
    if (pollEnded) {
        control_.reset();
        card_.reset();
    } else {
        // Still reachable by the stray poll thread.
        static_cast<void>(control_.release());
        static_cast<void>(card_.release());
    }
    if (!savedDirectory_.empty()) std::filesystem::current_path(savedDirectory_, error);
    channel_.reset();
    mutex_->unlock();
    exitTrace.push_back("mutex");
    ClearAppFlags(kAppOwnsMutex);
    if (AppFlags() & kAppRestart) {
        const RestartCommand command = MakeRestartCommand();
        bool started = false;
        if (startProcess) {
            started = startProcess(command);
        } else {
            QStringList args;
            for (const std::string& a : command.arguments) args << QString::fromStdString(a);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (command.simulation)
                environment.insert(kSimulationVariable, "1");
            else
                environment.remove(kSimulationVariable);
            QProcess helper;
            helper.setProgram(QString::fromStdString(command.program.string()));
            helper.setArguments(args);
            helper.setWorkingDirectory(QString::fromStdString(command.folder.string()));
            helper.setProcessEnvironment(environment);
            started = helper.startDetached();
        }
        exitTrace.push_back("restart");
        if (!started)
            ::Operator().MessageBox({"Error running Restart Helper App: " + std::string(std::strerror(errno)) +
                                         "\nYou must manually restart the application.",
                                     {}, MsgButtons::Ok, MsgIcon::Error, 0});
    }
    return 0;
}
