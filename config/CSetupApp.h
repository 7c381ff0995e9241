#pragma once
// CSetupApp: Tunedeck's start-up. It refuses to run while a control program holds the application
// mutex (and holds it itself while it runs, so no control program starts meanwhile), finds the mill
// program's title and data folder as the control programs do, and runs the sheet over its program INI.
//
//   CSetupApp app(SetupEnvironment::FromProcess());
//   if (!app.InitInstance()) return 1;
//   return app.Run();

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/AppMutex.h"
#include "platform/DataFolders.h"

class CConfigureSheet;
class QWidget;

struct SetupEnvironment {
    std::filesystem::path programFolder;  // "CNC.INI", the installation's stamp, the help files
    plat::FolderRoots roots;              // documents, data and the installation's master copies
    std::filesystem::path runtimeFolder;  // the application mutex
    std::filesystem::path keyStore;       // the machine key store
    std::function<std::int64_t()> now;    // seconds since 1970 (UTC)

    // The running program's folder, master copies under its "../share", the user's XDG folders, and
    // the key store "Korvanta/MachineKeys.ini" in the all-users data folder.
    static SetupEnvironment FromProcess();
};

inline constexpr const char* kRefusalText = "You must exit the Control Software before configuring it!";

class CSetupApp {
public:
    explicit CSetupApp(SetupEnvironment environment);
    ~CSetupApp();

    // The mutex, the title and the data folder; false (the reason shown) when the program ends here.
    bool InitInstance();
    // The sheet over the program INI, ready to show.
    std::unique_ptr<CConfigureSheet> MakeSheet(QWidget* parent = nullptr) const;
    // Runs the sheet modally; the program's exit code.
    int Run();

    int Edition() const { return edition_; }
    const std::string& Title() const { return title_; }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    std::filesystem::path ProgramIni() const;
    std::filesystem::path HelpFile() const;

private:
    bool SetUpDataFolder();

    SetupEnvironment env_;
    plat::AppMutex mutex_;
    int edition_ = 0;
    int allUsers_ = 0;
    std::string title_;
    std::filesystem::path dataFolder_;
};
