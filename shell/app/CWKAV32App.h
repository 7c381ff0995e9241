#pragma once
// CWKAV32App: the application object of every control program. It owns the machine side (CControl and
// its context, the tool library), the command line, the preferences, the command-security table, the
// application mutex and exit event, and the worker registry; it runs the start-up and the shut-down.
//
//   QApplication qt(argc, argv);
//   CWKAV32App app(ProgramBuildOf(ProgramId::Zormill), ShellEnvironment::FromProcess());
//   if (!app.InitApplication() || !app.InitInstance(arguments)) return app.ExitInstance();
//   qt.exec();
//   return app.ExitInstance();

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/AppProfile.h"
#include "core/machine/SecurityTable.h"
#include "platform/AppMutex.h"
#include "platform/Clock.h"
#include "platform/DataFolders.h"
#include "platform/Event.h"
#include "shell/app/CommandLineInfo.h"
#include "shell/app/WorkerRegistry.h"
#include "shell/base/Preferences.h"
#include "shell/base/ProgramBuild.h"
#include "shell/base/ShellServices.h"

class CControl;
class CToolLibrary;
class CTToolLibrary;
class MotionCardSetup;
class CMainFrame;
class InstanceChannel;
class MachineSettingsReader;
class ReadOnlySettings;
class ShellOperator;
class QTimer;
class CDlgCtlSplash;
class AfterShownWork;

// Where the program finds its folders and what time it is; tests give temporary folders and a clock.
struct ShellEnvironment {
    std::filesystem::path programFolder;   // "CNC.INI", the installation's "Install.dat", the restart helper
    plat::FolderRoots roots;               // documents, data and the installation's master copies
    std::filesystem::path runtimeFolder;   // the application mutex and the instance socket
    std::function<std::int64_t()> now;     // seconds since 1970 (UTC)
    plat::Clock* clock = nullptr;          // idle timing (autosave); null: the system clock
    bool installOperator = true;           // false: the operator already installed answers (tests)
    std::string sysfsRoot;                 // where the motion cards are looked for (empty: nowhere)
    bool emulatedCard = false;             // the emulated motion card stands in for the machine's
    bool forcedSimulation = false;         // started again by a program that its command line put in simulation

    // The running program's folder; master copies under its "../share"; the user's XDG folders; the real
    // sysfs, or the emulated card when WKAV_EMULATED_CARD is set to 1; simulation when the restart helper
    // passed on kSimulationVariable set to 1.
    static ShellEnvironment FromProcess();
};

// The environment variable that carries a simulation chosen on the command line ("-MT") over the program's
// own restarts: the restart helper's command line names only the program and the mutex.
inline constexpr const char* kSimulationVariable = "WKAV_SIMULATION";

// Application flags.
enum AppFlag : std::uint32_t {
    kAppPausePrompt = 0x1,
    kAppWizardOpen = 0x8,
    kAppRefWizardOpen = 0x10,
    kAppStarting = 0x10000,
    kAppExiting = 0x20000,
    kAppLayoutRestored = 0x80000,
    kAppSettingsReadOnly = 0x100000,
    kAppRestart = 0x200000,
    kAppOwnsMutex = 0x400000,
};

// The persisted flags ("Settings"/"AppFlags"): program windows were last restored, not maximised.
inline constexpr std::uint32_t kPersistRestored = 0x10000;

// The answers of the "Error Initializing Control" box.
enum CtlInitResult : int { kCtlInitExit = 2, kCtlInitSimulate = 3, kCtlInitRetry = 4 };

class CWKAV32App final : public QObject, public ShellServices {
    Q_OBJECT
public:
    CWKAV32App(const ProgramBuild& build, ShellEnvironment environment, QObject* parent = nullptr);
    ~CWKAV32App() override;

    static CWKAV32App* Instance();

    // "CNC.INI", title, folders, profile file. False when a folder cannot be found.
    bool InitApplication();
    // The start-up; false when it ended early (ExitInstance still runs).
    bool InitInstance(const std::vector<std::string>& arguments);
    // The shut-down; the program's exit code.
    int ExitInstance();

    // Idle work that runs between messages (counts 5 to 11), called by the idle timer.
    void OnIdle();
    // The restart helper's program and arguments, as ExitInstance starts it; with simulation set, the helper
    // and the program it starts again get kSimulationVariable=1 in their environment (else it is removed).
    struct RestartCommand {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::filesystem::path folder;
        bool simulation = false;
    };
    RestartCommand MakeRestartCommand() const;

    // Settings.
    void LoadSaveSettings(bool save);
    // Workspaces: the program INI saved under a name with a description, or one opened in its place
    // (the program then restarts).
    void SaveWorkspaceAs();
    void OpenWorkspace();
    // The settings backups of the groups (0x4 application settings, 0x10 security); the groups done.
    unsigned SaveSettingsBackup(unsigned groups);
    unsigned RestoreSettingsBackup(unsigned groups);
    // Help: the user's guide at its contents (or its index).
    void OnHelp(bool index);
    void SetMachineMode(int machine);
    // Simulation was forced by the command line ("-MT") or by the restart of a program it was forced in; it
    // holds over every restart but a change of mode to On-Line.
    bool ForcedSimulation() const { return forcedSimulation_; }
    void OnFileOpen();

    // State.
    std::uint32_t AppFlags() const { return profile_ ? profile_->AppFlags() : 0; }
    void SetAppFlags(std::uint32_t mask);
    void ClearAppFlags(std::uint32_t mask);
    const ProgramBuild& Build() const { return build_; }
    int Edition() const override { return edition_; }
    // The 3D window could not be made: the edition without it for the rest of the run.
    void SetEdition(int edition) { edition_ = edition; }
    int AllUsers() const { return allUsers_; }
    const std::string& Title() const { return title_; }
    const std::filesystem::path& DocumentsFolder() const { return documentsFolder_; }
    const std::filesystem::path& DataFolder() const override { return dataFolder_; }
    const std::filesystem::path& ProgramFolder() const { return env_.programFolder; }
    // The clock of the shell's timing (automatic save, delayed progress); null: the system clock.
    plat::Clock* Clock() const override { return env_.clock; }
    std::filesystem::path ProgramIniPath() const { return dataFolder_ / std::string(build_.programIni); }
    AppProfile* Profile() const override { return profile_.get(); }
    CControl* Control() const override { return control_.get(); }
    CToolLibrary* ToolLibrary() const { return toolLibrary_.get(); }
    MotionCardSetup* MotionCard() const { return card_.get(); }
    SecurityTable& Security() { return security_; }
    Preferences& Prefs() override { return prefs_; }
    const CMyCommandLineInfo& CommandLine() const { return commandLine_; }
    CMyCommandLineInfo& CommandLine() { return commandLine_; }
    CMainFrame* MainFrame() const;
    ShellOperator* Operator() const { return operator_.get(); }
    WorkerRegistry& Workers() { return workers_; }
    int Debug() const { return debug_; }
    std::uint32_t PersistedFlags() const { return persistedFlags_; }
    void SetPersistedFlags(std::uint32_t flags) { persistedFlags_ = flags; }
    bool MachineSetUp() const;
    bool IsRunning() const;  // a program runs or verifies
    // Start-up work that waits until the main window is on screen (the 3D cell's loading); added during the
    // start-up, it runs from the event loop once the window has been shown. FinishStartupWork runs it at once.
    void AfterMainWindowShown(std::function<void()> work);
    void FinishStartupWork();
    bool StartupWorkPending() const;

    // Test seams: the connection box's answer (default: the dialog), whether the restart helper may be
    // started (default: yes), what is started instead.
    std::function<int()> connectionChoice;
    std::function<bool(const RestartCommand&)> startProcess;
    // The workspace dialog's answer (open or save): the file and, when saving, the description. Tests
    // answer it; by default CDlgOpenWs asks.
    std::function<bool(bool open, std::string& path, std::string& description)> askWorkspace;
    // The automatic save of the open documents (the documents' owner sets it).
    std::function<void()> autosave;
    // The shut-down steps as they ran ("exit event", "workers", "machine", "mutex", "restart").
    std::vector<std::string> exitTrace;

signals:
    // A second start asked this one to come forward.
    void raiseRequested();

private:
    bool InitDataFolders();
    bool TakeMutex();
    void LoadResourcePack();
    bool ConnectMachine(int machine);
    void LoadToolLibraryWithChecks();
    int AskConnection();
    bool AskWorkspace(bool open, std::string& path, std::string& description);
    void ShowStartupMessage(const std::string& text, bool error);
    std::int64_t NowTicks() const;

    const ProgramBuild& build_;
    ShellEnvironment env_;
    std::unique_ptr<CControl> control_;
    std::unique_ptr<MotionCardSetup> card_;
    std::unique_ptr<CToolLibrary> toolLibrary_;
    std::unique_ptr<CTToolLibrary> latheTools_;   // the lathes' tool library in the place of toolLibrary_
    std::unique_ptr<MachineSettingsReader> settings_;
    std::unique_ptr<ReadOnlySettings> readOnlySettings_;  // in place of settings_ once a workspace is opened
    std::unique_ptr<AppProfile> profile_;
    std::unique_ptr<ShellOperator> operator_;
    std::unique_ptr<InstanceChannel> channel_;
    CMyCommandLineInfo commandLine_;
    int edition_ = 0;
    int allUsers_ = 0;
    bool forcedSimulation_ = false;
    std::string title_;
    std::filesystem::path documentsFolder_;
    std::filesystem::path dataFolder_;
    Preferences prefs_;
    std::int64_t lastAutosaveTick_ = 0;
    int debug_ = 0;
    std::uint32_t persistedFlags_ = 0;
    SecurityTable security_;
    std::shared_ptr<plat::Event> exitEvent_;
    std::unique_ptr<plat::AppMutex> mutex_;
    WorkerRegistry workers_;
    QPointer<CMainFrame> mainFrame_;
    std::unique_ptr<CDlgCtlSplash> splash_;
    QTimer* idleTimer_ = nullptr;
    AfterShownWork* afterShown_ = nullptr;
    std::filesystem::path savedDirectory_;
};
