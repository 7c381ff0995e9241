/*
 * Builds a throwaway installation for each test and runs the program on it. SetUp lays out
 * folders, CNC.INI and the install stamp under a fresh root, and the helpers then work on the same
 * environment. The program is not started there, so a test can change files first and then call
 * Start(), or let Sheet() do it.
 */
#include "TunedeckRig.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/Profile.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ScratchFolders.h"

void TunedeckRig::SetUp()
{
    TestApplication();
    // An array and not a pointer to a literal, because mkdtemp writes the folder's name over the
    // X's.
    char pattern[] = "/tmp/tunedeck-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    PlaceInScratchFolder(env, root);
    env.keyStore = root / "keys" / "MachineKeys.ini";
    for (const char* title : {"Stillwell for Zormill", "Runwell for Zormill"}) {
        std::filesystem::create_directories(env.roots.commonFiles / "Korvanta" / title / "AppData");
        std::filesystem::create_directories(env.roots.commonFiles / "Korvanta" / title / "Documents");
    }
    WriteCncIni(0);
    plat::writeInstallTime(env.programFolder, 1900000000);
    SetOperator(&op);
}

void TunedeckRig::TearDown()
{
    // The program ends first, while its operator and folders still exist.
    app.reset();
    SetOperator(nullptr);
    // With an error code a failed removal does not throw out of the clean-up.
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

void TunedeckRig::WriteCncIni(int edition, int allUsers) const
{
    std::ofstream(env.programFolder / "CNC.INI") << "[General]\nAllUsers=" << allUsers << "\nProgram=" << edition
                                                 << "\n";
}

bool TunedeckRig::Start()
{
    // The app stays set when the start fails, so a later Sheet() does not try again.
    app = std::make_unique<CSetupApp>(env);
    return app->InitInstance();
}

std::unique_ptr<CConfigureSheet> TunedeckRig::Sheet()
{
    if (!app && !Start()) return nullptr;
    auto sheet = app->MakeSheet();
    sheet->openUrl = [](const QUrl&) { return true; };
    sheet->showDialog = [](QDialog&) {};
    return sheet;
}

std::filesystem::path TunedeckRig::ProgramIni() const
{
    // Fixed to the title of edition 0, which SetUp writes.
    return env.roots.userData / "Korvanta" / "Stillwell for Zormill" / "ZORMILL.INI";
}

std::optional<std::string> TunedeckRig::IniText() const
{
    std::ifstream in(ProgramIni());
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TunedeckRig::WriteIni(const std::string& text) const
{
    std::filesystem::create_directories(ProgramIni().parent_path());
    std::ofstream(ProgramIni()) << text;
}

std::string TunedeckRig::IniValue(const std::string& section, const std::string& key) const
{
    return plat::Profile(ProgramIni()).GetString(section, key, "<missing>");
}

std::vector<std::string> TunedeckRig::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : op.Boxes()) texts.push_back(box.text);
    return texts;
}
