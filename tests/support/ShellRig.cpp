/*
 * Builds a whole installation in a fresh temporary folder and runs program objects over it inside
 * the test's own process. The constructor fills the folder and makes the rig's operator the
 * process's current one; App() and Started() then build programs on that same environment. The
 * destructor takes operator and folder away, so a started program has to be gone before its rig.
 */
#include "tests/support/ShellRig.h"

#include <unistd.h>

#include <fstream>

#include <QMdiArea>

#include "platform/DataFolders.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/HelpGuide.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/settings/FactoryDefaults.h"
#include "tests/support/ScratchFolders.h"

ShellRig::ShellRig(ProgramId p, int e) : program(p), edition(e)
{
    char pattern[] = "/tmp/shellrig-XXXXXX";
    root = mkdtemp(pattern);
    const std::string title = ProgramBuildOf(program).Title(edition);
    // This sets the paths in env and creates the program folder, so it comes before the writes
    // below.
    PlaceInScratchFolder(env, root);
    env.installOperator = false;
    const auto master = env.roots.commonFiles / "Korvanta" / title;
    std::filesystem::create_directories(master / "AppData");
    std::filesystem::create_directories(master / "Documents" / "Samples");
    for (const char* code : {"testctl.cod", "stepctl.cod", "Lathe.cod"})
        std::filesystem::copy_file(std::filesystem::path(WKAV_SOURCE_DIR) / "resources" / code, master / "AppData" / code);
    std::ofstream(env.programFolder / "CNC.INI") << "[General]\nAllUsers=0\nProgram=" << edition << "\n";
    // The user's guide beside the programs, the factory defaults in the master copy.
    std::filesystem::copy(std::filesystem::path(WKAV_SOURCE_DIR) / "resources" / "help", env.programFolder / "help",
                          std::filesystem::copy_options::recursive);
    // The program's guide for its edition, as the build stages it.
    std::filesystem::copy(std::filesystem::path(WKAV_BINARY_DIR) / "apps" / "help" / HelpGuideName(program, edition),
                          HelpGuideFolder(env.programFolder, program, edition), std::filesystem::copy_options::recursive);
    WriteFactoryDefaults(master / "AppData", ProgramBuildOf(program));
    // The stamp is 100000000 below the environment's fixed clock of 2000000000, so the
    // installation lies in the past.
    plat::writeInstallTime(env.programFolder, 1900000000);
    SetOperator(&op);
}

ShellRig::~ShellRig()
{
    // The operator is a member of this rig, so the process lets go of it before it is destroyed.
    SetOperator(nullptr);
    std::error_code error;
    // The working directory may lie in the scratch folder, so the process leaves it before the
    // removal; the error codes keep failures from throwing out of the destructor.
    std::filesystem::current_path("/tmp", error);
    std::filesystem::remove_all(root, error);
}

std::unique_ptr<CWKAV32App> ShellRig::App()
{
    auto app = std::make_unique<CWKAV32App>(ProgramBuildOf(program), env);
    app->connectionChoice = [] { return int(kCtlInitExit); };
    // A restart reports success without starting a process.
    app->startProcess = [](const CWKAV32App::RestartCommand&) { return true; };
    return app;
}

std::unique_ptr<CWKAV32App> ShellRig::Started(std::vector<std::string> arguments)
{
    auto app = App();
    // InitInstance is not tried when InitApplication fails; either failure destroys the
    // application and gives null.
    if (!app->InitApplication() || !app->InitInstance(arguments)) return nullptr;
    // What the start-up leaves for its window's first showing (the 3D cell) is done before the test goes on.
    app->FinishStartupWork();
    return app;
}

std::filesystem::path ShellRig::DataFolder() const
{
    return env.roots.userData / "Korvanta" / ProgramBuildOf(program).Title(edition);
}

std::string ShellRig::ReadProgramIni(const std::string& section, const std::string& key) const
{
    return plat::Profile(DataFolder() / std::string(ProgramBuildOf(program).programIni)).GetString(section, key, "");
}

void ShellRig::WriteProgramIni(const std::string& section, const std::string& key, const std::string& value) const
{
    std::filesystem::create_directories(DataFolder());
    plat::Profile(DataFolder() / std::string(ProgramBuildOf(program).programIni)).WriteString(section, key, value);
}

std::vector<std::string> ShellRig::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : op.Boxes()) texts.push_back(box.text);
    return texts;
}

void ShellRig::AnswerBoxesFromQueue(CWKAV32App& app, std::vector<MessageBoxRequest>& boxes, std::deque<int>& answers)
{
    // Each box is kept before it is answered. With 6 and 2 queued, the first box gets 6, the
    // second 2 and the third its default.
    app.Operator()->SetMessageBoxAnswerer([&boxes, &answers](const MessageBoxRequest& box) {
        boxes.push_back(box);
        if (answers.empty()) return DefaultAnswer(box);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

bool ShellRig::OpenProgram(CWKAV32App& app, const std::string& text) const
{
    // The counter is shared by all rigs of the process, so file names do not repeat: PROGRAM1.NC,
    // then PROGRAM2.NC.
    static int n = 0;
    const auto path = root / ("PROGRAM" + std::to_string(++n) + ".NC");
    // Binary mode keeps the line ends as given, and the temporary stream closes here, before the
    // file is opened.
    std::ofstream(path, std::ios::binary) << text;
    CMDIOwnerDrawChildWnd* window = app.MainFrame()->OpenDocumentFile(path);
    if (!window) return false;
    app.MainFrame()->Client()->setActiveSubWindow(window);
    return true;
}
