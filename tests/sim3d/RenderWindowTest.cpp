// Render windows: their creation per mode, the graphics engine's devices, resources and language, the
// loading of files by kind, the tick, and windows left without a context.
#include "SimTestSupport.h"

#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/TextFormat.h"

#include <chrono>

using namespace sim3d;
using simtest::SimTest;

namespace {

// Counts what the tick asks of the cell simulation; welding while `welding` is set.
struct TickProbe : CellSimulation {
    int* timed;
    int* weldSteps;
    bool* welding;
    std::function<void()> onTimed;
    TickProbe(int* t, int* w, bool* on) : timed(t), weldSteps(w), welding(on) {}
    int runTimedActions(SimContext&) override
    {
        ++*timed;
        if (onTimed) onTimed();
        return 0;
    }
    bool weldingInProgress(const SimContext&) const override { return *welding; }
    void weldingStep(SimContext&) override { ++*weldSteps; }
};

struct RenderWindows : SimTest {};

}  // namespace

TEST_F(RenderWindows, ClassNamesFollowTheModeAndCountUp)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(window->className(), "CellSimulation1");
    EXPECT_EQ(ui.windows[window->id()].title, "CellSimulation");
    EXPECT_EQ(ui.windows[window->id()].parent, container);
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(window->className(), "CellSimulation2");
    ASSERT_TRUE(open(kModeCimSetup));
    EXPECT_EQ(window->className(), "CimSetup3");
    EXPECT_EQ(globals().mode, kModeCimSetup);

    const std::size_t windowsBefore = ui.windows.size();
    EXPECT_EQ(open(6), nullptr);
    EXPECT_EQ(open(0), nullptr);
    EXPECT_EQ(ui.windows.size(), windowsBefore + 2);  // only the two host windows of the test
    EXPECT_EQ(globals().mode, kModeCimSetup);
}

TEST_F(RenderWindows, TheGraphicsEngineFallsBackThroughItsDevices)
{
    std::vector<std::string> tried;
    globals().openGraphics = [&](const std::string& device) {
        tried.push_back(device);
        return device == "NullDevice";
    };
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(tried, (std::vector<std::string>{"MSWindows", "MSWindowsWinG", "NullDevice"}));
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Can't open 3D engine. DevName - MSWindows",
                                                       "Can't open 3D engine. DevName - MSWindowsWinG"}));
    // The second window finds the engine open.
    tried.clear();
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(globals().renderWindowCount, 2);
}

TEST_F(RenderWindows, TheEngineClosesWithTheLastWindow)
{
    int opened = 0, closed = 0;
    globals().openGraphics = [&](const std::string&) { return ++opened, true; };
    globals().closeGraphics = [&] { ++closed; };
    RenderWindow* first = open(kModeCellSimulation);
    RenderWindow* second = open(kModeCellSimulation);
    ASSERT_TRUE(first && second);
    DestroyRenderWindow(first->id());
    EXPECT_EQ(closed, 0);
    DestroyRenderWindow(second->id());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(globals().renderWindowCount, 0);
    EXPECT_EQ(globals().currentWindow, nullptr);
}

TEST_F(RenderWindows, AWindowWithoutContextIgnoresEverything)
{
    globals().openGraphics = [](const std::string&) { return false; };
    container = ui.addHostWindow();
    EXPECT_EQ(CreateRenderWindow(container, kModeCellSimulation, "", 0), nullptr);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text.rfind("(3) Can't create render window ! (", 0), 0u);
    ASSERT_EQ(globals().renderWindows.size(), 1u);
    RenderWindow* orphan = globals().renderWindows.begin()->second.get();
    EXPECT_EQ(orphan->context(), nullptr);
    orphan->hostCommand("MESSAGE HELLO");
    const std::string bytes = "MESSAGE X\r";
    orphan->copyData(kCopyDataSerialBytes, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    orphan->mouse(kWmLButtonDown, 0, 5, 5);
    orphan->verticalScroll(kSbLineDown, 0);
    orphan->keyDown(kVkEscape);
    orphan->timer(kSimTimerId);
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(globals().serialLine.empty());
}

TEST_F(RenderWindows, ResourcesAreFoundInOrder)
{
    // Only the system folder has the probe: it is taken.
    simtest::fs::remove(resources / "ANALOG.RWX");
    const simtest::fs::path system = folder / "system" / "KORVANTA" / "RESOURCE";
    simtest::fs::create_directories(system);
    ASSERT_TRUE(gfx::writeShape((system / "ANALOG.RWX").string(), *simtest::part(1)));
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(globals().resourceFolder, system.string());
    // The program's RESOURCE folder comes before it.
    writeShape("ANALOG.RWX", simtest::part(1));
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(globals().resourceFolder, resources.string());
    EXPECT_EQ(gfx::shapePath().get(), resources.string());
    // With the start option, the start file's "Loading"/"Resource" comes first.
    const simtest::fs::path own = folder / "own";
    simtest::fs::create_directories(own);
    ASSERT_TRUE(gfx::writeShape((own / "analog.rwx").string(), *simtest::part(1)));
    writeFile(folder / "start.k5q", "[Loading]\nResource=" + own.string() + "\n");
    ASSERT_TRUE(open(kModeCellSimulation, (folder / "start.k5q").string(), kStartOptionLoadingSection));
    EXPECT_EQ(globals().resourceFolder, own.string());
    // A probe that is not a shape is reported.
    writeFile(resources / "ANALOG.RWX", "not a shape\n");
    ui.boxes.clear();
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Can't locate the RESOURCE directory (" + resources.string() + ")."}));
}

TEST_F(RenderWindows, TheLanguageFileFollowsLanguageIni)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(globals().languageFile, "");  // "Wy3DSim.ENG" does not exist
    writeFile(folder / "LANGUAGE.INI", "[GENERAL]\nAPPLICATIONLANGUAGE=DEU\n");
    writeFile(folder / "Wy3DSim.DEU", "[ApplicationStrings]\nLoadingFrom=Lade %s\n");
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(globals().languageFile, (folder / "Wy3DSim.DEU").string());
}

// The English file installed beside the programs has a text for every key the control looks up, so a user
// never reads "String not found" (nor gets a Wy3DSim.ERR) where a message is due.
TEST_F(RenderWindows, TheInstalledEnglishFileAnswersEveryMessageKey)
{
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/Wy3DSim.ENG", folder / "Wy3DSim.ENG");
    ASSERT_TRUE(open(kModeCellSimulation));
    ASSERT_EQ(globals().languageFile, (folder / "Wy3DSim.ENG").string());
    for (const char* key : {"CannotProcess", "LoadingFrom", "ImpactWith", "TargetIsOutOfRobotsReach", "NoObjectFound",
                            "CannotFindRobot", "CannotPlacePart", "CannotReadDigitalIo", "ThereIsNoDigitalOutAction",
                            "ThereIsNoDigitalInAction", "NotValidSwitch", "CannotFindLamp", "NotPartsInFeeder",
                            "InvalidPart", "DeleteObject", "ErrorPutPartOnJig", "ErrorCannotOpenGripper"}) {
        const std::string text = AppText(key);
        EXPECT_FALSE(text.empty() || text == "String not found") << key;
    }
    EXPECT_FALSE(fs::exists(folder / "Wy3DSim.ERR"));
    EXPECT_EQ(formatText(AppText("ImpactWith"), {std::string_view("VISE1")}), "Impact with VISE1");
    EXPECT_EQ(formatText(AppText("CannotProcess"), {std::string_view("LLO")}), "Cannot process: LLO");
}

TEST_F(RenderWindows, FilesLoadByTheirKindAndTheMode)
{
    writeShape("TRASH.RWX", simtest::part(0));
    writeFile(folder / "CELL1.3DC", "[Objects]\nCount=1\nOB1=T1,TRASH,1,0,0,0,0,0,1,1,1,0,0,0,0,0,-1,0,0,0,0\n");
    // A relative name is taken from the program folder, not the current one.
    ASSERT_TRUE(open(kModeCellSimulation, "CELL1.3DC"));
    EXPECT_NE(FindObjectByIntId(ctx(), 1), nullptr);
    EXPECT_EQ(ctx().layoutPath, (folder / "CELL1.3DC").string());
    EXPECT_EQ(FileKindOfPath("a/b.k5q"), 1);
    EXPECT_EQ(FileKindOfPath("x.3dc"), 2);
    EXPECT_EQ(FileKindOfPath("x.DMO"), 3);
    EXPECT_EQ(FileKindOfPath("x.3Do"), 4);
    EXPECT_EQ(FileKindOfPath("x.3dc.bak"), 0);
    EXPECT_EQ(FileKindOfPath("dir.3dc/file"), 0);

    ui.boxes.clear();
    EXPECT_EQ(LoadByFileType("notes.txt"), 0);
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Unknown type of the file: " + (folder / "notes.txt").string()}));
    // An empty name starts a new layout only in the set-up modes.
    EXPECT_EQ(LoadByFileType(""), 0);
    globals().mode = kModeCellSetup;
    EXPECT_EQ(LoadByFileType(""), 1);
    EXPECT_EQ(ctx().layoutPath, "*.3DC");
    EXPECT_EQ(FindObjectByIntId(ctx(), 1), nullptr);
}

TEST_F(RenderWindows, TheTickRunsTimedActionsWeldingAndTheDemoScript)
{
    int timed = 0, welds = 0;
    bool welding = true;
    globals().cellSimulationFactory = [&] { return std::make_unique<TickProbe>(&timed, &welds, &welding); };
    ASSERT_TRUE(open(kModeCellSimulation));
    writeFile(folder / "loop.dmo", "MESSAGE LINE\nRESET\n");
    OpenDemoScript((folder / "loop.dmo").string());
    ASSERT_TRUE(globals().simulationActive);
    host.clear();
    for (int i = 0; i < 10; ++i) window->timer(kSimTimerId);
    EXPECT_EQ(timed, 10);
    EXPECT_EQ(welds, 2);  // ticks 5 and 10
    // The script ran on the other eight ticks: four "MESSAGE" lines and four "RESET" lines.
    EXPECT_EQ(host.replies(), std::vector<std::string>(4, "LINEMSG MESSAGE LINE"));

    // Another timer id does nothing; the simulation switched off, nothing runs.
    window->timer(7);
    EXPECT_EQ(timed, 10);
    SetSimulationActive(kSimTimerId, false);
    window->timer(kSimTimerId);
    EXPECT_EQ(timed, 10);
    EXPECT_EQ(SetSimulationActive(2, true), 0);
    EXPECT_FALSE(globals().simulationActive);
}

TEST_F(RenderWindows, ATickInsideATickDoesNothing)
{
    int timed = 0, welds = 0;
    bool welding = false;
    TickProbe* probe = nullptr;
    globals().cellSimulationFactory = [&] {
        auto p = std::make_unique<TickProbe>(&timed, &welds, &welding);
        probe = p.get();
        return p;
    };
    ASSERT_TRUE(open(kModeCellSimulation));
    SetSimulationActive(kSimTimerId, true);
    // A message box inside a timed action lets another timer message through.
    probe->onTimed = [&] { window->timer(kSimTimerId); };
    window->timer(kSimTimerId);
    EXPECT_EQ(timed, 1);
    EXPECT_EQ(globals().tickCounter, 2);
    EXPECT_EQ(ctx().reentrancy, 0);
}

TEST_F(RenderWindows, TheTimerFiresEvery55MillisecondsOfTheClock)
{
    ASSERT_TRUE(open(kModeCellSimulation));
    const std::uint16_t start = globals().tickCounter;
    EXPECT_FALSE(window->pollTimer());
    clock.advance(std::chrono::milliseconds(54));
    EXPECT_FALSE(window->pollTimer());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(window->pollTimer());
    // Missed periods come as one message.
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(window->pollTimer());
    EXPECT_FALSE(window->pollTimer());
    EXPECT_EQ(std::uint16_t(globals().tickCounter - start), 2);
}
