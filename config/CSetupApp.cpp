/*
 * Runs the start of the configuration program: takes the application mutex, works out the title
 * and data folder, then shows the sheet over the program INI in that folder. InitInstance has to
 * succeed before MakeSheet or Run, because the INI path and the sheet's title come from what it
 * sets. Folders and the clock arrive through SetupEnvironment.
 */
#include "config/CSetupApp.h"

#include <ctime>

#include "config/CConfigureSheet.h"
#include "core/base/IOperator.h"
#include "platform/Profile.h"
#include "shell/app/CHelpWindow.h"
#include "shell/base/ProgramBuild.h"

namespace {

const ProgramBuild& Mill() { return ProgramBuildOf(ProgramId::Zormill); }

void ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon)
{
    ::Operator().MessageBox({text, caption, MsgButtons::Ok, icon, 0});
}

}  // namespace

SetupEnvironment SetupEnvironment::FromProcess()
{
    SetupEnvironment env;
    env.programFolder = plat::programFolder();
    env.roots = plat::FolderRoots::fromEnvironment(env.programFolder.parent_path() / "share");
    env.runtimeFolder = plat::runtimeFolder();
    env.keyStore = env.roots.commonData / "Korvanta" / "MachineKeys.ini";
    env.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    return env;
}

// The parameter has been moved from by the time the mutex is built, so the folder is read from
// env_. This relies on env_ being declared before mutex_.
CSetupApp::CSetupApp(SetupEnvironment environment)
    : env_(std::move(environment)), mutex_(plat::kAppMutexName, env_.runtimeFolder)
{
}

CSetupApp::~CSetupApp() = default;

bool CSetupApp::InitInstance()
{
    // Before anything is read or written: a running control program owns the settings.
    if (!mutex_.tryLock()) {
        // The title is not known yet at this point, hence the fixed caption.
        ShowMessage(kRefusalText, "Tunedeck", MsgIcon::Error);
        return false;
    }
    const plat::Profile cnc(env_.programFolder / "CNC.INI");
    edition_ = cnc.GetInt("General", "Program", 0);
    allUsers_ = cnc.GetInt("General", "AllUsers", 0);
    title_ = Mill().Title(edition_);
    return SetUpDataFolder();
}

bool CSetupApp::SetUpDataFolder()
{
    const plat::DataFolders folders(env_.roots);
    dataFolder_ = folders.dataFolder(title_, allUsers_ != 0);
    if (dataFolder_.empty()) {
        ShowMessage(std::string(plat::kFolderFailureData), title_, MsgIcon::Error);
        return false;
    }
    // With AllUsers non-zero the common folders are only checked, and a failed check ends the
    // start.
    if (allUsers_) {
        if (folders.checkCommonDataFolders(title_)) return true;
        ShowMessage(plat::startupErrorText(6), title_, MsgIcon::Error);
        return false;
    }
    // A negative result ends the start with its error text, 1 is reported as a success message,
    // and other results go on silently.
    const plat::InitResult r = folders.initUserDataFolders(title_, env_.programFolder, env_.now());
    if (r.result < 0) {
        ShowMessage(plat::startupErrorText(r.error), title_, MsgIcon::Error);
        return false;
    }
    if (r.result == 1) ShowMessage(std::string(plat::kInitSuccessText), title_, MsgIcon::Information);
    return true;
}

std::filesystem::path CSetupApp::ProgramIni() const { return dataFolder_ / std::string(Mill().programIni); }

std::filesystem::path CSetupApp::HelpFile() const
{
    // The configuration chapter of the user's guide installed with the programs.
    return HelpFolder(env_.programFolder) / "configuration.html";
}

std::unique_ptr<CConfigureSheet> CSetupApp::MakeSheet(QWidget* parent) const
{
    SheetSetup setup;
    // The length is passed along, so the conversion does not depend on a terminating null.
    setup.modelName = QString::fromUtf8(Mill().modelName.data(), static_cast<int>(Mill().modelName.size()));
    setup.title = QString::fromStdString(title_);
    setup.programIni = ProgramIni();
    setup.keyStore = env_.keyStore;
    setup.helpFile = HelpFile();
    return std::make_unique<CConfigureSheet>(std::move(setup), parent);
}

int CSetupApp::Run()
{
    // The sheet's result is dropped: the exit code is 0 however it was closed.
    MakeSheet()->exec();
    return 0;
}
