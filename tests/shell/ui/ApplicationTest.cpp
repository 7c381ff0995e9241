/*
 * Starts and ends the whole application object against a ShellRig, which supplies its folders, its
 * INI and the message boxes it showed. A test calls Started, or App followed by InitApplication
 * and InitInstance, then checks boxes, INI values and the machine's context. ExitInstance records
 * its steps in exitTrace, which is how the order of shutting down is checked. A rig kept across
 * two starts carries its files over, so a test that needs a new user makes a new rig. The last
 * tests send Qt key and mouse events to check how Ctrl+Space stops the machine and when it counts
 * as held.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "platform/AppMutex.h"
#include "platform/DataFolders.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Matches a whole text exactly; tests that know only a part of the message search with find
// instead.
bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(Application, FirstStartCopiesTheFoldersAndRunsInSimulation)
{
    ShellRig rig;
    auto app = rig.Started({"-MT"});
    // A failed start gives a null app, so the last box shown is printed as the likely reason.
    ASSERT_NE(app, nullptr) << (rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
    EXPECT_TRUE(Contains(rig.BoxTexts(), "The initialization was finished successfully!"));
    EXPECT_TRUE(std::filesystem::exists(rig.DataFolder() / "testctl.cod"));
    EXPECT_NE(plat::readInstallTime(rig.DataFolder()), 0);
    EXPECT_EQ(app->Control()->Context()->controllerType, 3);
    // Masking with both flags checks two things at once: the start-up flag is cleared and the
    // mutex is owned.
    EXPECT_EQ(app->AppFlags() & (kAppStarting | kAppOwnsMutex), unsigned(kAppOwnsMutex));
    EXPECT_EQ(std::filesystem::current_path(), rig.DataFolder());
    // "-MT" chose the simulation without changing the saved choice.
    EXPECT_EQ(rig.ReadProgramIni("Settings", "DefaultMachine"), "");
    app->ExitInstance();
}

TEST(Application, ToolLibraryStartsWithItsMaterialsAndKeepsADefaultOne)
{
    const std::string warning = "Warning: No tool material types are defined.  A default one will be created.\n\n"
                                "You should verify your tool library and its tool materials.";
    {
        // A new user's program INI gets the starting library: no warning.
        ShellRig rig;
        auto app = rig.Started();
        ASSERT_NE(app, nullptr);
        EXPECT_FALSE(Contains(rig.BoxTexts(), warning));
        EXPECT_EQ(rig.ReadProgramIni("ToolMaterials", "ToolMaterialCount"), "2");
        EXPECT_EQ(rig.ReadProgramIni("Material02", "Name"), "Carbide");
        EXPECT_EQ(rig.ReadProgramIni("Tool00", "Desc"), "None/Reference");
        app->ExitInstance();
    }
    // A library whose materials are gone: the warning once, then the default material is kept.
    ShellRig rig;
    // Tools without a material section: the INI already has a library, so the starting one must
    // not replace it, and Tool01 must keep its description.
    rig.WriteProgramIni("Tools", "ToolCount", "20");
    rig.WriteProgramIni("Tool01", "Type", "1");
    rig.WriteProgramIni("Tool01", "Desc", "End mill");
    // Counts over all boxes of this rig, from both starts. The expected count therefore stays 1 in
    // the second round: the first start adds the warning, the second must add none.
    const auto warnings = [&] {
        const std::vector<std::string> texts = rig.BoxTexts();
        return std::count(texts.begin(), texts.end(), warning);
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto app = rig.Started();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(warnings(), 1);
        EXPECT_EQ(rig.ReadProgramIni("Material01", "Name"), "High Speed Steel");
        EXPECT_EQ(rig.ReadProgramIni("Tool01", "Desc"), "End mill");
        app->ExitInstance();
    }
}

TEST(Application, ToleranceIsClampedAtStart)
{
    // One case for each outcome: 0 is raised to the lower limit 0.000001, 1 is lowered to the
    // upper limit 0.005, a missing entry gives the default 0.0003, and 0.0001 lies between the
    // limits and is kept.
    const struct {
        const char* value;
        double tolerance;
    } cases[] = {{"0", 0.000001}, {"1", 0.005}, {nullptr, 0.0003}, {"0.0001", 0.0001}};
    for (const auto& c : cases) {
        ShellRig rig;
        if (c.value) rig.WriteProgramIni("Settings", "Tolerance", c.value);
        // The user's folders exist already: only the stamp is missing, so the copy keeps the INI.
        auto app = rig.Started();
        ASSERT_NE(app, nullptr);
        EXPECT_DOUBLE_EQ(GetTolerance(), c.tolerance) << (c.value ? c.value : "missing");
        app->ExitInstance();
    }
}

TEST(Application, SecondInstanceIsRefusedAndRaisesTheFirst)
{
    ShellRig rig;
    auto first = rig.Started();
    ASSERT_NE(first, nullptr);
    QSignalSpy raised(first.get(), &CWKAV32App::raiseRequested);
    // Taken before the second instance exists, so that the comparison at the end shows that a
    // refused start and its exit leave the INI unwritten.
    const auto iniTime = std::filesystem::last_write_time(rig.DataFolder() / "ZORMILL.INI");

    auto second = rig.App();
    ASSERT_TRUE(second->InitApplication());
    EXPECT_FALSE(second->InitInstance({"-MT"}));
    EXPECT_EQ(rig.BoxTexts().back(), "Application Already Running");
    EXPECT_TRUE(rig.op.Boxes().back().systemModal) << "the box stands in front of every window";
    // The wait runs the event loop in which the first instance hears of the second; it returns as
    // soon as the signal comes, so the 30 seconds only bound a failure.
    EXPECT_TRUE(raised.wait(30000));
    EXPECT_EQ(second->ExitInstance(), 0);
    EXPECT_TRUE(second->exitTrace.empty());  // no mutex of its own: nothing of the first is touched
    EXPECT_EQ(std::filesystem::last_write_time(rig.DataFolder() / "ZORMILL.INI"), iniTime);
    first->ExitInstance();
}

TEST(Application, ConnectionFailureAsksRetryExitOrSimulate)
{
    // The machine's card is not there: the machine cannot be set up.
    {
        ShellRig rig;
        auto app = rig.App();
        int asked = 0;
        // The first two questions are answered with Retry and the third with Simulate, so asked
        // ends at 3 only if each retry leads to another attempt and another question.
        app->connectionChoice = [&] { return ++asked < 3 ? int(kCtlInitRetry) : int(kCtlInitSimulate); };
        ASSERT_TRUE(app->InitApplication());
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(app->Control()->Context()->controllerType, 3);
        EXPECT_EQ(rig.ReadProgramIni("Settings", "DefaultMachine"), "0");  // the next start simulates too
        app->ExitInstance();
    }
    {
        ShellRig rig;
        auto app = rig.App();
        ASSERT_TRUE(app->InitApplication());
        EXPECT_FALSE(app->InitInstance({"-Mt"}));  // lower-case t: the machine, which fails; Exit
        app->ExitInstance();
        // There is no "machine" step, because the machine was never set up; the mutex must still
        // be given back.
        EXPECT_EQ(app->exitTrace, (std::vector<std::string>{"exit event", "workers", "mutex"}));
        // The application object still exists here, so it is ExitInstance and not the destructor
        // that must have released the mutex.
        EXPECT_FALSE(plat::AppMutex(plat::kAppMutexName, rig.env.runtimeFolder).heldElsewhere());
    }
}

TEST(Application, InstallationStampInTheFutureEndsTheStart)
{
    ShellRig rig;
    std::filesystem::create_directories(rig.DataFolder());
    std::filesystem::create_directories(rig.env.roots.userDocuments / "Korvanta" / "Stillwell for Zormill");
    plat::writeInstallTime(rig.env.programFolder, 2100000000);  // later than the rig's now
    auto app = rig.App();
    ASSERT_TRUE(app->InitApplication());
    EXPECT_FALSE(app->InitInstance({"-MT"}));
    // rfind from position 0 can match only at the start, so 0 means that the text begins with this
    // prefix.
    EXPECT_EQ(rig.BoxTexts().back().rfind("Error #0001.", 0), 0u);
}

TEST(Application, ExitJoinsWorkersBeforeTheMachineAndRestartsOnlyWhenAsked)
{
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    // More workers than the old fixed table held: every one is waited for.
    int waited = 0;
    for (int i = 0; i < 16; ++i)
        app->Workers().Register([&](auto) {
            ++waited;
            return true;
        });
    std::vector<CWKAV32App::RestartCommand> started;
    // Records the command in place of starting a process. Both applications of this test add to
    // the same list, so it must still be empty after the first exit and hold exactly one entry
    // after the second.
    app->startProcess = [&](const CWKAV32App::RestartCommand& c) {
        started.push_back(c);
        return true;
    };
    app->ExitInstance();
    EXPECT_EQ(waited, 16);
    // The workers must be finished before the machine goes, since they may still use it, and the
    // mutex goes after both, so that no new instance gets in while the machine is still being shut
    // down.
    EXPECT_EQ(app->exitTrace, (std::vector<std::string>{"exit event", "workers", "machine", "mutex"}));
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(rig.ReadProgramIni("Settings", "AppFlags").empty());  // the settings were saved

    auto again = rig.Started();
    ASSERT_NE(again, nullptr);
    again->startProcess = [&](const CWKAV32App::RestartCommand& c) {
        started.push_back(c);
        return true;
    };
    // The only difference from the first exit: without this flag ExitInstance ends the program and
    // starts nothing.
    again->SetAppFlags(kAppRestart);
    again->ExitInstance();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(again->exitTrace.back(), "restart");
    // The program and the mutex go as separate arguments: a folder with a blank cannot split them.
    EXPECT_EQ(started[0].program.filename(), "rekindler");
    ASSERT_EQ(started[0].arguments.size(), 2u);
    EXPECT_EQ(started[0].arguments[1], "WKAVStepAppMutex");
}

// The restart helper as the program really starts it: its command line the program and the mutex only, the
// simulation that "-MT" chose in its environment, and none after a change of mode to On-Line.
TEST(Application, RestartHelperGetsTheForcedSimulationInItsEnvironment)
{
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "after On-Line" : "after a restart from -MT");
        ShellRig rig;
        const std::filesystem::path seen = rig.root / "helper-saw.txt";
        {
            // Stands in for the helper with a script that writes down its arguments and the
            // variable. It writes to a ".part" file and renames it, so the wait below cannot find
            // a half-written result. The block closes the stream before the script is run: its
            // text must be on disk, and a file open for writing cannot be executed.
            std::ofstream helper(rig.env.programFolder / "rekindler");
            helper << "#!/bin/sh\n{ for a in \"$@\"; do echo \"arg:$a\"; done; echo \"simulation:$" << kSimulationVariable
                   << "\"; } > '" << seen.string() << ".part' && mv '" << seen.string() << ".part' '" << seen.string()
                   << "'\n";
        }
        std::filesystem::permissions(rig.env.programFolder / "rekindler", std::filesystem::perms::owner_all);
        auto app = rig.Started({"-MT"});
        ASSERT_NE(app, nullptr);
        // With no replacement set, ExitInstance starts the real process, which is the point of
        // this test.
        app->startProcess = nullptr;
        if (online) {
            // Queued before the mode is changed, because SetMachineMode asks for confirmation
            // while it runs.
            rig.op.QueueAnswer(AnswerYes);
            app->SetMachineMode(1);
        } else {
            app->SetAppFlags(kAppRestart);
        }
        app->ExitInstance();
        // The helper is a process of its own and may finish after ExitInstance has returned.
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(seen); }));
        std::ifstream file(seen);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].rfind("arg:/", 0), 0u);
        EXPECT_EQ(lines[1], "arg:WKAVStepAppMutex");
        // An unset variable and an empty one print the same here; either way no simulation is
        // forced on the restarted program.
        EXPECT_EQ(lines[2], online ? "simulation:" : "simulation:1");
    }
}

TEST(Application, ClosingDuringStartUpSkipsTheMachineShutDown)
{
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    // Puts the flag back as if the start had not finished. The "machine" step must then be
    // missing, and the empty AppFlags entry below shows that the settings were not saved either.
    app->SetAppFlags(kAppStarting);
    app->ExitInstance();
    EXPECT_EQ(app->exitTrace, (std::vector<std::string>{"exit event", "workers", "mutex"}));
    EXPECT_EQ(rig.ReadProgramIni("Settings", "AppFlags"), "");
}

TEST(Application, MissingSecurityTableAfterFirstStartIsReported)
{
    ShellRig rig;
    {
        auto app = rig.Started();
        ASSERT_NE(app, nullptr);
        const auto texts = rig.BoxTexts();
        // Also makes the last check of this test meaningful: as no box of the first start mentions
        // security, a match found later must come from the second start.
        EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                                 [](const std::string& t) { return t.find("security") != std::string::npos; }));
        app->ExitInstance();
    }
    ASSERT_TRUE(std::filesystem::exists(rig.DataFolder() / "Security.dat"));
    std::filesystem::remove(rig.DataFolder() / "Security.dat");
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    const auto texts = rig.BoxTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("security table") != std::string::npos; }));
    app->ExitInstance();
}

TEST(Application, CtrlSpaceStopsFromInsideAModalDialog)
{
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    QSignalSpy stop(app->Operator(), &ShellOperator::stopRequested);
    QDialog dialog;
    // exec blocks, so the key press is set up beforehand; the zero timer fires inside the dialog's
    // own event loop. sendEvent returns after the press is handled, and reject then ends exec,
    // which would otherwise never return.
    QTimer::singleShot(0, &dialog, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
        QApplication::sendEvent(&dialog, &press);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(stop.count(), 1);
    app->ExitInstance();
}

// A Ctrl+Space whose release never arrives here (it went to another window, or to none of this program's)
// stops holding once the program can know it missed the release.
TEST(Application, CtrlSpaceWhoseReleaseNeverArrivesIsNotHeldAfterwards)
{
    // Qt needs its application object before the first widget is made. No ShellRig is used: the
    // operator alone follows the keys.
    TestApplication();
    ShellOperator op;
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    QWidget other;
    const struct {
        const char* missed;
        std::function<void()> happen;
    } cases[] = {
        {"the focus moved to another control", [&] { second->setFocus(); }},
        {"the focus moved to another window (the stop box)",
         [&] {
             other.show();
             other.activateWindow();
             QApplication::setActiveWindow(&other);
         }},
        {"the window was deactivated",
         [&] {
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(&window, &deactivate);
         }},
        {"the mouse was pressed without Ctrl",
         [&] {
             QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             // Goes to the control that already has the focus, so only the missing Ctrl modifier
             // can tell that the release was missed.
             QApplication::sendEvent(first, &click);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missed);
        other.hide();
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        // Lets the focus and activation changes settle first; one arriving after the press would
        // end the hold before the case has done its part.
        QCoreApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
        QApplication::sendEvent(first, &press);
        // Proves that the key was held, so that the zero below is the work of the case and not of
        // a press that never counted.
        ASSERT_EQ(op.KeyState() & kKeyCtrlSpace, kKeyCtrlSpace);
        c.happen();
        QCoreApplication::processEvents();
        EXPECT_EQ(op.KeyState() & kKeyCtrlSpace, 0u);
    }
    // Held with nothing missed, it stays held until its release.
    first->setFocus();
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
    QApplication::sendEvent(first, &press);
    // The counterpart of the mouse case above: this event still reports Ctrl as down, so it must
    // not end the hold.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(first, &move);
    EXPECT_EQ(op.KeyState() & kKeyCtrlSpace, kKeyCtrlSpace);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, " ");
    QApplication::sendEvent(first, &release);
    EXPECT_EQ(op.KeyState() & kKeyCtrlSpace, 0u);
}

}  // namespace
