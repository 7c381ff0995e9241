// The cell-mode interpreter, the general commands and the replies to the host: send status, log,
// field counts, the handler table of the cell simulation and the texts of the language file.
#include "SimTestSupport.h"

#include "sim3d/engine/CellCommands.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/ViewNavigation.h"

using namespace sim3d;
using simtest::SimTest;

namespace {

// These tests feed command lines to the interpreter as a host would and check the result, the
// state it changes and the replies sent back. Before the window opens, the fixture registers a
// recording handler for six command words; it stores the parsed command and returns 7, so a 7
// shows that the handler was reached, while 0 and 1 are the interpreter's own answers. What
// opening sent to the host is cleared, so replies belong to the test alone. The send status
// decides which replies go out and whether inputs are accepted, so tests set it explicitly where
// it matters.
struct CellCommands : SimTest {
    std::vector<CellCommand> handled;
    void SetUp() override
    {
        SimTest::SetUp();
        for (const char* word : {"CNCSETPOS", "JOINT", "GRIPPER", "INPUT_DIGITAL", "SETAXISTOZERO", "STARTMOTIONA"})
            globals().cellCommands.set(word, [this](SimContext&, const CellCommand& c) {
                handled.push_back(c);
                return 7;
            });
        ASSERT_TRUE(open(kModeCellSimulation));
        host.clear();
    }
    int run(const std::string& text) { return ExecCellCommand(ctx(), text); }
};

}  // namespace

TEST_F(CellCommands, InitSetsTheSendStatus)
{
    struct Case {
        const char* text;
        int result, status;
    };
    // None of the cases sets 5, so even the first one proves that the status was really written.
    ctx().initSendStatus = 5;
    // The number sent is not the status stored: 1 gives 2 and 2 gives 1. The cases run in order on
    // one context, so the refused 3 leaves the 1 of the case before it.
    for (Case c : {Case{"INIT 1 0", 1, 0}, Case{"INIT 1 1", 1, 2}, Case{"INIT 1 2", 1, 1}, Case{"INIT 1 3", 0, 1}}) {
        EXPECT_EQ(run(c.text), c.result) << c.text;
        EXPECT_EQ(ctx().initSendStatus, c.status) << c.text;
    }
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG IDS_InvalidInitStatus"}));
}

TEST_F(CellCommands, RepliesFollowTheSendStatusAndAreLogged)
{
    ctx().logFlag = 1;
    ctx().logPath = (folder / "cell.log").string();
    // Status 2 holds back SETJOINT but lets GETJOINT and STOP through. The return value tells
    // whether the message was sent.
    ctx().initSendStatus = 2;
    EXPECT_FALSE(SendCellMessage(&ctx(), "SETJOINT 1 1 2 3"));
    EXPECT_TRUE(SendCellMessage(&ctx(), "GETJOINT 1"));
    EXPECT_TRUE(SendCellMessage(&ctx(), "STOP"));
    // With status 0 REINIT is held back; with status 1 below, IMPACT goes out.
    ctx().initSendStatus = 0;
    EXPECT_FALSE(SendCellMessage(&ctx(), "REINIT 1 1 1"));
    ctx().initSendStatus = 1;
    EXPECT_TRUE(SendCellMessage(&ctx(), "IMPACT 1"));
    // The status would allow sending here, so it is the length of 512 characters that causes the
    // refusal.
    EXPECT_FALSE(SendCellMessage(&ctx(), std::string(512, 'A')));  // dropped, not logged
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"GETJOINT 1", "STOP", "IMPACT 1"}));
    for (const auto& e : host.events) EXPECT_EQ(e.to, container);
    std::ifstream log(folder / "cell.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    // Messages held back are logged too, under their own prefix and in the order of the calls.
    // Only the overlong one leaves no line.
    EXPECT_EQ(text, "UnSend Message: SETJOINT 1 1 2 3\nSend Message  : GETJOINT 1\nSend Message  : STOP\n"
                    "UnSend Message: REINIT 1 1 1\nSend Message  : IMPACT 1\n");
}

TEST_F(CellCommands, CommandsOfTheCellSimulationReachTheirHandlers)
{
    // The first number is the index and the values start after it. The field count includes the
    // command word: one word and five numbers make 6. The value too large for 32 bits is held at
    // the largest int.
    EXPECT_EQ(run("CNCSETPOS 1 254000 -127000 99999999999 5"), 7);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].index, 1);
    EXPECT_EQ(handled[0].values[0], 254000);
    EXPECT_EQ(handled[0].values[1], -127000);
    EXPECT_EQ(handled[0].values[2], 2147483647);  // 32-bit values
    EXPECT_EQ(handled[0].fields, 6);
    // "J" is "JOINT" with values 7 and 8 forced to 0.
    run("J 1 1 2 3 4 5 6 7 8");
    // The handler registered for JOINT receives the word as the host wrote it, so a handler must
    // not expect the long form.
    EXPECT_EQ(handled.back().word, "J");
    EXPECT_EQ(handled.back().values[5], 6);
    EXPECT_EQ(handled.back().values[6], 0);
    EXPECT_EQ(handled.back().values[7], 0);
    run("STARTMOTIONA 1 2.5");
    EXPECT_FLOAT_EQ(handled.back().real, 2.5f);
    // Inputs are ignored until the host sent "INIT".
    ctx().initSendStatus = 0;
    // The recorder's count is compared as well as the result, so an ignored input is shown never
    // to reach its handler.
    const std::size_t before = handled.size();
    EXPECT_EQ(run("INPUT_DIGITAL 1 1 0 1"), 0);
    EXPECT_EQ(handled.size(), before);
    ctx().initSendStatus = 1;
    EXPECT_EQ(run("INPUT_DIGITAL 1 1 0 1"), 7);
    // A command without a handler does nothing.
    EXPECT_EQ(run("OUTPUT_DIGITAL 1 1"), 0);
    // Handled, ignored and unhandled commands alike must have sent nothing to the host during this
    // test.
    EXPECT_TRUE(host.replies().empty());
}

TEST_F(CellCommands, FieldCountsDecideWhetherACommandMatches)
{
    // GRIPPER takes exactly two numbers; one or three do not match, even though a handler is
    // registered for the word.
    EXPECT_EQ(run("GRIPPER 1"), 0);
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG Cannot process: GRIPPER 1"}));
    EXPECT_EQ(run("GRIPPER 1 1"), 7);
    EXPECT_EQ(run("GRIPPER 1 1 1"), 0);
    host.clear();
    // The result is 1, not the 7 of the registered handler: the interpreter gives its own answer
    // for this command. Axis 7 is accepted and axis 5 is refused.
    EXPECT_EQ(run("SETAXISTOZERO 1 7"), 1);
    EXPECT_EQ(run("SETAXISTOZERO 1 5"), 0);
    // Without a language file the key itself is the text.
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG CannotProcess"}));
    host.clear();
    // Each of the next three commands is one number short: CREATEDEMOPART needs four after its two
    // names, MOVECAMERA three and SETCAMERAPOS seven. They return 0 without a reply, whereas an
    // unknown word is reported.
    EXPECT_EQ(run("CREATEDEMOPART PIECE P1 1 2 3"), 0);
    EXPECT_EQ(run("MOVECAMERA 1 2"), 0);
    EXPECT_EQ(run("SETCAMERAPOS 0 45 0 5 0 0"), 0);
    EXPECT_EQ(run("NOSUCHCOMMAND 1 2"), 0);
    EXPECT_EQ(run("SETENVIRONMENT"), 1);
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG Cannot process: NOSUCHCOMMAND 1 2"}));
}

TEST_F(CellCommands, LanguageTextsAreNeverUsedAsFormatsOfHostText)
{
    // The text holds more placeholders than there are arguments, including %n, which in a real
    // printf call would write to memory.
    writeFile(folder / "Wy3DSim.ENG", "[ApplicationStrings]\nCannotProcess=%s %d %n %s %f Kann nicht: %s\n");
    globals().languageFile = (folder / "Wy3DSim.ENG").string();
    run("SETAXISTOZERO 1 %N%S");
    ASSERT_EQ(host.replies().size(), 1u);
    // Only the first %s is filled, with the command. The other placeholders become nothing, which
    // leaves the five blanks between them, and the %N%S from the host stays plain text.
    EXPECT_EQ(host.replies()[0], "LINEMSG SETAXISTOZERO 1 %N%S     Kann nicht: ");
    // A message passes through untouched.
    host.clear();
    run("MESSAGE %S%N%X");
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG MESSAGE %S%N%X"}));
    // A key missing from the file is logged and shown as "String not found".
    EXPECT_EQ(AppText("NoSuchKey"), "String not found");
    // The error file is expected in the same folder as the language file.
    std::ifstream err(folder / "Wy3DSim.ERR");
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(text, "String not found in Section [ApplicationStrings] in Key - NoSuchKey\n");
}

TEST_F(CellCommands, SetRenderStopsAllDrawing)
{
    EXPECT_EQ(run("SETRENDER 1 0"), 1);
    // Counted after drawing is switched off, so both the command and the timer tick must leave
    // this number unchanged. RENDER still answers 1.
    const std::size_t draws = ui.draws.size();
    EXPECT_EQ(run("RENDER"), 1);
    window->timer(kSimTimerId);
    EXPECT_EQ(ui.draws.size(), draws);
    run("SETRENDER 1 1");
    run("RENDER");
    EXPECT_GT(ui.draws.size(), draws);
}

TEST_F(CellCommands, CameraCommandsMoveTheViews)
{
    const WindowId extra1 = ui.addHostWindow(), extra2 = ui.addHostWindow();
    const WindowId extras[] = {extra1, extra2};
    ASSERT_EQ(SetHwndList(extras), 1);
    // Only two extra windows were given, so view 3 does not exist.
    EXPECT_EQ(run("SETCAMERAPOS 3 45 10 5 1 2 3"), 0);
    EXPECT_EQ(run("SETCAMERAPOS 2 45 10 5 1 2 3"), 1);
    // Extra views are numbered from 1 in commands but stored from 0, so view 2 is entry 1.
    EXPECT_FLOAT_EQ(ctx().extraViews[1].elevation, 45);
    EXPECT_EQ(ctx().extraViews[1].target, (gfx::Vec3{1, 2, 3}));
    // 44.9 / 0.89 is 50.4, cut to 50.
    EXPECT_EQ(ctx().extraViews[1].scrollPosition, 50);  // (89.9 - 45) / 0.89
    EXPECT_EQ(ui.windows.at(extra2).scrollPosition, 50);  // the view's tilt bar follows its camera
    // A view named by its window handle; 0 is the main view.
    EXPECT_EQ(run(format("SETCAMERAPOS %d 30 0 4 0 0 0", int(extra1))), 1);
    EXPECT_FLOAT_EQ(ctx().extraViews[0].elevation, 30);
    EXPECT_EQ(run("SETCAMERAPOS 0 20 0 4 0 0 0"), 1);
    EXPECT_FLOAT_EQ(ctx().mainView.elevation, 20);
    // An elevation far outside the orbit keeps a scroll position the bar can hold.
    EXPECT_EQ(run("SETCAMERAPOS 0 -5e10 0 4 0 0 0"), 1);
    // (89.9 + 5e10) / 0.89 is about 5.6e10, far beyond an int, so the position is held at the
    // largest int instead of being converted out of range.
    EXPECT_EQ(ctx().mainView.scrollPosition, std::numeric_limits<int>::max());
    // Restores a known camera, elevation 20, turn 0 and distance 4, because MOVECAMERA below adds
    // to the current values.
    EXPECT_EQ(run("SETCAMERAPOS 0 20 0 4 0 0 0"), 1);
    // A window that is gone no longer names its view.
    ui.windows.erase(extra2);
    EXPECT_EQ(run("SETCAMERAPOS 2 45 10 5 1 2 3"), 0);

    EXPECT_EQ(run("MOVECAMERA 5 -10 1.5"), 1);
    // 20 + 5 = 25, 0 - 10 = -10 and 4 + 1.5 = 5.5.
    EXPECT_FLOAT_EQ(ctx().mainView.elevation, 25);
    EXPECT_FLOAT_EQ(ctx().mainView.turnAngle, -10);
    EXPECT_FLOAT_EQ(ctx().mainView.distance, 5.5f);
    // 64.9 / 0.89 is 72.9, cut to 72.
    EXPECT_EQ(ctx().mainView.scrollPosition, 72);  // (89.9 - 25) / 0.89
    EXPECT_EQ(ui.windows.at(ctx().mainView.window).scrollPosition, 72);
}

TEST_F(CellCommands, DemoPartsAreCreatedWithTheirOwnIdentifiers)
{
    writeShape("PIECE.RWX", simtest::part(0));
    // Positions arrive in millionths of a scene unit, and x changes its sign: 1000000 becomes
    // -1.0, while 500000 becomes 0.5 and -250000 becomes -0.25.
    EXPECT_EQ(run("CREATEDEMOPART PIECE P1 1000000 500000 -250000 90000"), 1);
    // The first demo part gets 201 as both its internal and its external identifier.
    gfx::Clump* c = FindObjectByIntId(ctx(), 201);
    ASSERT_NE(c, nullptr);
    const WyObjectData* r = recordOf(c);
    EXPECT_EQ(r->extId, 201);
    EXPECT_EQ(r->nameText(), "P1");
    EXPECT_EQ(r->typeText(), "DEMO_PART");
    const gfx::Vec3 o = c->worldOrigin();
    EXPECT_NEAR(o.x, -1.0f, 1e-6);
    EXPECT_NEAR(o.y, 0.5f, 1e-6);
    EXPECT_NEAR(o.z, -0.25f, 1e-6);
    EXPECT_EQ(host.posts(kWmSimObjectCreated).size(), 1u);
    // The counter skips identifiers in use and stops at 1000.
    globals().demoIdCounter = 998;
    EXPECT_EQ(run("CREATEDEMOPART PIECE P2 0 0 0 0"), 1);
    EXPECT_NE(FindObjectByIntId(ctx(), 999), nullptr);
    EXPECT_EQ(run("CREATEDEMOPART PIECE P3 0 0 0 0"), 0);
}

TEST_F(CellCommands, LoadFileWithoutANameReloadsTheLayout)
{
    writeShape("TRASH.RWX", simtest::part(0));
    const std::string path = (folder / "cell.3dc").string();
    writeFile(path, "[Objects]\nCount=1\nOB1=T1,TRASH,1,0,0,0,0,0,1,1,1,0,0,0,0,0,-1,0,0,0,0\n");
    // Only the path is set here; nothing is loaded until the command runs, so object 1 can come
    // only from the reload.
    ctx().layoutPath = path;
    EXPECT_EQ(run("LOADFILE"), 1);
    EXPECT_EQ(host.replies().front(), "LINEMSG LOADFILE");
    EXPECT_NE(FindObjectByIntId(ctx(), 1), nullptr);
    // A name may hold blanks: it is the text after "LOADFILE ".
    const simtest::fs::path spaced = folder / "my cell.3dc";
    // Both files have the same content, so the layout path is what shows that the second one was
    // loaded.
    simtest::fs::copy_file(path, spaced);
    EXPECT_EQ(run("LOADFILE " + spaced.string()), 1);
    EXPECT_EQ(ctx().layoutPath, spaced.string());
}

TEST_F(CellCommands, EngineMessagesCarryTheirLevel)
{
    struct Case {
        int level;
        const char* text;
        unsigned style;
    };
    // The level selects both the prefix and the box style. A level without its own entry, such as
    // 9, is shown as information.
    for (Case c : {Case{kLevelWarning, "Warning:\nx", kBoxIconWarning}, Case{kLevelInternalError, "Internal Error:\nx", kBoxIconError},
                   Case{kLevelError, "Error:\nx", kBoxSystemModal}, Case{kLevelFatal, "Fatal Error:\nx", kBoxIconError},
                   Case{9, "Information:\nx", kBoxIconInformation}}) {
        ui.boxes.clear();
        ShowEngineMessage(c.level, "x");
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.text);
        EXPECT_EQ(ui.boxes[0].caption, "Wy3DSim");
        EXPECT_EQ(ui.boxes[0].style, c.style);
        // The box belongs to the render window, although the call names no window.
        EXPECT_EQ(ui.boxes[0].owner, window->id());
    }
}
