/*
 * Runs a control program from start to exit code. The Qt application comes first, then the sound
 * thread, the extension modules and the program parts, and only then is the application object
 * built and started. On the way out the application object is destroyed before the sound thread is
 * uninstalled.
 */
#include "apps/ControlProgramMain.h"

#include <QApplication>
#include <string>
#include <vector>

#include "core/engine/SoundBlockHandler.h"
#include "core/extensions/CSoundThread.h"
#include "core/extensions/ExtensionModules.h"
#include "dialogs/commands/SettingsDialogs.h"
#include "dialogs/commands/SetupCommands.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/QtSoundPlayer.h"
#include "verify/install/InstallVerifyWindow.h"
#ifdef WKAV_CELL_WINDOW
#include "cellview/window/CellWindow.h"
#endif

// The version the program file carries; the About box reads it from the file.
__attribute__((section(".korvanta_version"), used)) static const char kFileVersion[] = "FileVersion=" WKAV_PROGRAM_VERSION;

void RegisterProgramParts()
{
    InstallVerifyWindow();
    RegisterSetupDialogs();
    RegisterSettingsDialogs();
#ifdef WKAV_CELL_WINDOW
    RegisterCellWindow();
#endif
}

int RunControlProgram(ProgramId program, int argc, char** argv)
{
    QApplication qt(argc, argv);
    qt.setApplicationVersion(WKAV_PROGRAM_VERSION);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    QtSoundPlayer player;
    CSoundThread sound(player);
    InstallSoundThread(&sound);
    RegisterExtensionModules();
    RegisterProgramParts();

    // Stays 1 when start-up fails, whatever ExitInstance returns; after a normal run the 0 gives
    // way to its exit code, so 3 comes out as 3.
    int result = 1;
    {
        CWKAV32App app(ProgramBuildOf(program), ShellEnvironment::FromProcess());
        if (app.InitApplication() && app.InitInstance(arguments)) {
            SetMainWindowHandle(app.MainFrame());
            qt.exec();
            result = 0;
        }
        SetMainWindowHandle(nullptr);
        const int exitCode = app.ExitInstance();
        if (result == 0) result = exitCode;
    }
    // The installed pointer is to a local, so it is withdrawn before sound goes out of scope.
    InstallSoundThread(nullptr);
    return result;
}
