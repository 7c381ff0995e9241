// Tunedeck's start-up: the refusal while a control program runs, the title, data folder and help file
// by edition, and the mutex it holds while it runs.

#include <QDialog>
#include <QLabel>

#include "TunedeckRig.h"
#include "platform/AppMutex.h"

using TunedeckStartup = TunedeckRig;

// The test plays the control program by holding the mutex under the same name and in the same
// runtime folder that the start-up uses. The start-up must give up before it sets up the data
// folder, so neither the INI nor Install.dat may show a trace.
TEST_F(TunedeckStartup, RefusesWhileAControlProgramRunsAndTouchesNothing)
{
    plat::AppMutex controlProgram(plat::kAppMutexName, env.runtimeFolder);
    ASSERT_TRUE(controlProgram.tryLock());
    WriteIni("[Settings]\nUsePCI=0\n");
    const auto before = IniText();

    EXPECT_FALSE(Start());
    // Compares the whole list, so a second box after the refusal would fail too.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kRefusalText});
    EXPECT_EQ(IniText(), before);
    EXPECT_FALSE(std::filesystem::exists(ProgramIni().parent_path() / "Install.dat"));
}

TEST_F(TunedeckStartup, TitleFolderAndHelpFollowTheEditionAndTheMutexIsHeldWhileItRuns)
{
    struct Case {
        int edition;
        const char* title;
        const char* help;
    };
    for (const Case& c : {Case{0, "Stillwell for Zormill", "help/configuration.html"},
                          Case{1, "Runwell for Zormill", "help/configuration.html"}}) {
        SCOPED_TRACE(c.title);
        // The edition has to be in CNC.INI before the start, as title and folder follow from it.
        WriteCncIni(c.edition);
        ASSERT_TRUE(Start());
        EXPECT_EQ(app->Title(), c.title);
        EXPECT_EQ(app->DataFolder(), env.roots.userData / "Korvanta" / c.title);
        EXPECT_TRUE(std::filesystem::is_directory(app->DataFolder()));
        EXPECT_EQ(app->ProgramIni(), app->DataFolder() / "ZORMILL.INI");
        // The second mutex is a temporary: it fails to lock while the program lives, and is gone
        // after this line.
        EXPECT_EQ(plat::AppMutex(plat::kAppMutexName, env.runtimeFolder).tryLock(), false);

        auto sheet = Sheet();
        EXPECT_EQ(sheet->windowTitle(), "Configure Zormill");
        QUrl opened;
        sheet->openUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        sheet->OnHelp();
        EXPECT_EQ(opened.toLocalFile().toStdString(), (env.programFolder / c.help).string());
        QString about;
        // Reads the label while the dialog exists, without running it, so nothing waits for a
        // user.
        sheet->showDialog = [&](QDialog& dialog) {
            about = dialog.findChild<QLabel*>(QStringLiteral("aboutText"))->text();
        };
        sheet->OnAbout();
        EXPECT_TRUE(about.contains(QString::fromLatin1(c.title))) << about.toStdString();
        // Ending the program has to free the mutex. The lock tried next lasts for its own line, so
        // the next edition can start.
        app.reset();
        EXPECT_TRUE(plat::AppMutex(plat::kAppMutexName, env.runtimeFolder).tryLock());
    }
}

TEST_F(TunedeckStartup, EndsWhenTheDataFolderCannotBeSetUpAndSaysWhenHelpCannotOpen)
{
    WriteCncIni(0, 1);  // all users, but the shared folders were never made
    EXPECT_FALSE(Start());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], plat::startupErrorText(6));

    WriteCncIni(0, 0);
    // A failed start leaves the app object in place, so it is dropped before the second try.
    app.reset();
    ASSERT_TRUE(Start());
    auto sheet = Sheet();
    ASSERT_TRUE(sheet);
    const std::size_t boxes = BoxTexts().size();
    // Reports that nothing could be opened; the sheet then has to show one box that names the help
    // file.
    sheet->openUrl = [](const QUrl&) { return false; };
    sheet->OnHelp();
    ASSERT_EQ(BoxTexts().size(), boxes + 1);
    EXPECT_NE(BoxTexts().back().find("configuration.html"), std::string::npos);
}
