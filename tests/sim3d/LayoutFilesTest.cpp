// Layout files: objects loaded and refused, saved and loaded again, the environment and cameras, the
// world reset before every load, and the cell loader's log file.
#include "SimTestSupport.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectLine.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/ViewNavigation.h"

#include <cstring>

#include "platform/Profile.h"

using namespace sim3d;
using simtest::SimTest;

namespace {

// Writes small layout files into the test's folder, loads them through the setup or the cell
// loader, and reads the outcome back from the scene, the views, the message boxes and the messages
// posted to the host. Saving is checked by opening the written file as a profile and by loading it
// again. The fixture puts the shape files in place and opens a cell simulation window first, since
// loading needs both. Each test builds its objects from generated record lines, and most look them
// up again by internal id.
struct LayoutFiles : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        writeShape("TRASH.RWX", simtest::part(0));
        writeShape("PLCCABINET.RWX", simtest::part(0));
        ASSERT_TRUE(open(kModeCellSimulation));
        // Drops what opening the window has sent, so a test sees just the messages it causes
        // itself.
        host.clear();
    }
    std::string layout(const std::string& objects, const std::string& more = "")
    {
        // The path is the same on every call, so a second layout replaces the first. Text in
        // "more" needs its own section header, or its keys fall under [Objects].
        const std::string path = (folder / "cell.3dc").string();
        writeFile(path, "[Objects]\n" + objects + more);
        return path;
    }
    int objectCount()
    {
        int n = 0;
        // Clumps without a record are not layout objects and are left out of the count.
        ctx().scene->forEachClump([&](gfx::Clump& c) { n += recordOf(&c) != nullptr; });
        return n;
    }
};

std::string ob(int n, const std::string& name, const std::string& type, int intId, int extId, float y = 0)
{
    // Writes all 21 fields. Only the key number, name, type, two ids and height vary; x is 1.5, z
    // is -2 and the angle is 30.
    return "OB" + std::to_string(n) + "=" + name + "," + type + "," + std::to_string(intId) + "," + std::to_string(extId) +
           ",1.5," + std::to_string(y) + ",-2,30,0.1,0.2,0.3,0,0,0,0,0,-1,1,1,5,2\n";
}

}  // namespace

TEST_F(LayoutFiles, RecordLinesReadAndWriteBack)
{
    ObjectLine l = ParseObjectLine("Robot_1,WY9,12,34,1.5,0.25,-2,30,0.1,0.2,0.3,1,0.6,633,1,0,255,1,1,51,2");
    EXPECT_EQ(l.fields, 21);
    EXPECT_EQ(l.record.nameText(), "Robot_1");
    EXPECT_EQ(l.record.typeText(), "WY9");
    EXPECT_EQ(l.record.intId, 12);
    EXPECT_EQ(l.position, (gfx::Vec3{1.5f, 0.25f, -2}));
    EXPECT_FLOAT_EQ(l.angle, 30);
    EXPECT_FLOAT_EQ(l.record.size3, 0.3f);
    EXPECT_EQ(l.record.link, 633);
    EXPECT_EQ(l.record.color, 255);
    EXPECT_EQ(l.record.partState, 2);
    ObjectLine back = ParseObjectLine(FormatObjectLine(l.record, l.position, l.angle));
    EXPECT_EQ(back.fields, 21);
    EXPECT_EQ(back.record.envelope, 0);  // written as 0
    // The envelope is the one field that does not survive the trip, so it is put back before the
    // records are compared as a whole.
    back.record.envelope = l.record.envelope;
    // Compares raw bytes, so the unused tail of the name and type fields has to match as well, not
    // just the visible text.
    EXPECT_EQ(std::memcmp(&back.record, &l.record, sizeof l.record), 0);

    // Missing fields read 998 and 999; names are cut to the field; blanks and tabs separate too.
    ObjectLine cut = ParseObjectLine(std::string(40, 'N') + "\tBOX  7");
    // The two blanks before the 7 count as one separator; otherwise an empty field would push the
    // id out of place.
    EXPECT_EQ(cut.fields, 3);
    EXPECT_EQ(cut.record.nameText(), std::string(31, 'N'));
    EXPECT_EQ(cut.record.intId, 7);
    // A missing whole number reads 998 and a missing coordinate 999.
    EXPECT_EQ(cut.record.extId, 998);
    EXPECT_FLOAT_EQ(cut.position.x, 999);
    // A name with blanks or commas is written so that the line still reads field by field.
    WyObjectData r = l.record;
    // Written unchanged, this name would split into three fields and shift all later ones by two.
    r.setName("a b,c");
    EXPECT_EQ(ParseObjectLine(FormatObjectLine(r, {}, 0)).fields, 21);
}

TEST_F(LayoutFiles, ObjectsAreRefusedOneByOne)
{
    // A takes internal id 1 and external id 7, which B and C then collide with. G and H both have
    // external id 0, which may repeat. OB7 stops after six fields.
    const std::string path = layout("Count=9\n" + ob(1, "A", "TRASH", 1, 7) + ob(2, "B", "TRASH", 1, 0) +
                                    ob(4, "C", "TRASH", 2, 7) + ob(5, "D", "NOSUCH", 3, 0) + ob(6, "E", "PART", 4, 0) +
                                    "OB7=F,TRASH,5,0,1,2\n" + ob(8, "G", "PLCCAB", 6, 0, -0.5f) + ob(9, "H", "TRASH", 8, 0) +
                                    ob(10, "I", "TRASH", 9, 0));
    ui.boxes.clear();
    // Refused objects do not fail the load: it still returns 1 and goes on with the next line.
    EXPECT_EQ(LoadCellLayout(path), 1);
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{
                                 "Error:\nThe internal id 1 already exist.\nCannot load object B from INI file.",
                                 "Error:\nThe external id 7 already exist.\nCannot load object C from INI file.",
                                 "Error:\nThe type NOSUCH is not defined.",
                                 "Internal Error:\nCannot generate PART.",
                                 "Error:\nThe line OB7 is incomplete.\nCannot load object F from INI file.",
                             }));
    EXPECT_EQ(objectCount(), 3);  // A, G and H; OB3 is missing, OB10 beyond the count
    gfx::Clump* g = FindObjectByIntId(ctx(), 6);
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->worldOrigin().y, 0);  // a negative height is the floor
    EXPECT_EQ(recordOf(g)->typeIndex, ObjectTypeIndex("PLCCAB"));
    std::vector<std::intptr_t> created;
    // Each object created is announced with its internal id, in file order; refused ones are not
    // announced.
    for (const auto& e : host.posts(kWmSimObjectCreated)) created.push_back(e.lParam);
    EXPECT_EQ(created, (std::vector<std::intptr_t>{1, 6, 8}));
}

TEST_F(LayoutFiles, ACountFarBeyondTheRecordsCostsNothing)
{
    // Trying each number up to this count would mean two billion lookups. OB2000000000 lies within
    // the count and must still be found.
    const std::string path = layout("Count=2147483647\n" + ob(1, "A", "TRASH", 1, 0) + ob(2000000000, "B", "TRASH", 2, 0) +
                                    "OB02=X,TRASH,3,0,0,0,0,0,1,1,1,0,0,0,0,0,-1,0,0,0,0\n");
    EXPECT_EQ(LoadSetupLayout(path), 1);
    EXPECT_EQ(objectCount(), 2);
    // OB02 is not another spelling of OB2, so its object with id 3 is not loaded.
    EXPECT_EQ(FindObjectByIntId(ctx(), 3), nullptr);
}

TEST_F(LayoutFiles, SavingAndLoadingKeepsTheObjects)
{
    const std::string path = layout("Count=2\n" + ob(1, "A", "TRASH", 1, 11, 0.8f) + ob(2, "B", "PLCCAB", 2, 0),
                                    "[General]\nFloorSize=6 5\nFloorTexture=Tiles\n");
    ASSERT_EQ(LoadSetupLayout(path), 1);
    ASSERT_EQ(SetRobotEnvelope(ctx(), 1, 1), 0);  // TRASH has no kind: no envelope
    // Moves the object and tilts the camera after loading, so the saved values must come from the
    // live world and not from the file first read.
    SetObjectPosition(ctx(), 2, -0.5f, 0, 1.25f, 45);
    ctx().mainView.elevation = 60;
    const std::string saved = (folder / "saved.3dc").string();
    ASSERT_EQ(SaveLayout(saved), 1);
    plat::Profile p(saved);
    EXPECT_EQ(p.GetString("Objects", "Count"), "2");
    // Sizes are written with two decimals, so "6 5" becomes "6.00 5.00".
    EXPECT_EQ(p.GetString("General", "FloorSize"), "6.00 5.00");
    EXPECT_EQ(p.GetString("General", "FloorTexture"), "Tiles");
    EXPECT_EQ(p.GetString("Camera", "CameraAngle"), "60.00");
    EXPECT_EQ(p.GetString("Camera", "Width"), "400");
    // The first layout did not name this key, and saving does not add it.
    EXPECT_FALSE(p.HasKey("General", "ShowFloor"));

    ASSERT_EQ(LoadSetupLayout(saved), 1);
    EXPECT_EQ(objectCount(), 2);  // loads never merge
    float x, y, z, a;
    ASSERT_EQ(GetObjectPosition(ctx(), 2, &x, &y, &z, &a), 1);
    EXPECT_NEAR(x, -0.5f, 1e-5);
    EXPECT_NEAR(z, 1.25f, 1e-5);
    EXPECT_NEAR(a, 45, 1e-3);
    ASSERT_EQ(GetObjectPosition(ctx(), 1, &x, &y, &z, &a), 1);
    // The record line says 1.5, while GetObjectPosition reports -1.5: x has the opposite sign in
    // the file. Saving and loading again must keep that consistent.
    EXPECT_NEAR(x, -1.5f, 1e-5);
    EXPECT_NEAR(y, 0.8f, 1e-5);
    const WyObjectData* r = recordOf(FindObjectByIntId(ctx(), 1));
    EXPECT_EQ(r->extId, 11);
    EXPECT_FLOAT_EQ(r->size2, 0.2f);
    EXPECT_EQ(r->envelope, 0);
    EXPECT_FLOAT_EQ(ctx().mainView.elevation, 60);
    EXPECT_FLOAT_EQ(ctx().floorX, 6);
}

TEST_F(LayoutFiles, ConveyorsAndStationsAreNeverWritten)
{
    LoadSetupLayout(layout("Count=1\n" + ob(1, "A", "TRASH", 1, 0)));
    for (auto [type, id] : {std::pair{"CNV", 50}, std::pair{"STATION", 51}}) {
        gfx::ClumpPtr c = simtest::part(0);
        WyObjectData r = WyObjectData::zeroed();
        r.setType(type);
        r.intId = id;
        // The record goes on before the clump is moved into the scene, because c no longer holds
        // it afterwards.
        attachRecord(*c, r);
        ctx().scene->add(std::move(c));
    }
    const std::string saved = (folder / "saved.3dc").string();
    ASSERT_EQ(SaveLayout(saved), 1);
    plat::Profile p(saved);
    // Count gives the lines written, not the objects present: the scene holds three, and one is
    // saved.
    EXPECT_EQ(p.GetString("Objects", "Count"), "1");
    EXPECT_FALSE(p.HasKey("Objects", "OB2"));
    // The file name's extension matters: a .txt name is refused with 0.
    EXPECT_EQ(SaveLayout((folder / "saved.txt").string()), 0);
}

TEST_F(LayoutFiles, EveryLoadStartsFromAResetWorld)
{
    const std::string path = layout("Count=1\n" + ob(1, "A", "TRASH", 1, 0),
                                    "[Camera]\nCameraAngle=30\nCameraYAngle=15\nFixedDistance=3\nTarget=1 2 3\n");
    // Leaves a queued command, a redraw divisor, a pending click and a label mode behind. The file
    // mentions none of them, so just the reset can clear them.
    ctx().commandQueue.push_back("QUEUED");
    ctx().redrawDivisor = 4;
    ctx().mainView.nextClick = kClickDelete;
    ctx().mainView.labelMode = 3;
    ASSERT_EQ(LoadSetupLayout(path), 1);
    EXPECT_TRUE(ctx().commandQueue.empty());
    EXPECT_EQ(ctx().redrawDivisor, 1);
    EXPECT_EQ(ctx().mainView.nextClick, kClickNone);
    EXPECT_EQ(ctx().mainView.labelMode, 0);
    EXPECT_FLOAT_EQ(ctx().mainView.elevation, 30);
    EXPECT_EQ(ctx().mainView.scrollPosition, 67);
    // The scroll position is kept in the view and also set on the window itself; both must agree
    // with the loaded elevation.
    EXPECT_EQ(ui.windows[window->id()].scrollPosition, 67);
    EXPECT_FLOAT_EQ(ctx().mainView.turnAngle, 15);
    EXPECT_FLOAT_EQ(ctx().mainView.distance, 3);
    EXPECT_EQ(ctx().mainView.target, (gfx::Vec3{1, 2, 3}));
    // A file that does not exist is an empty cell with the defaults.
    ASSERT_EQ(LoadSetupLayout((folder / "none.3dc").string()), 1);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FLOAT_EQ(ctx().mainView.elevation, 90);
    EXPECT_FLOAT_EQ(ctx().floorX, 8);
    EXPECT_NE(ctx().ground[kGroundFloor], 0u);
}

TEST_F(LayoutFiles, TheCellLoaderOpensItsLog)
{
    const std::string path = layout("Count=1\n" + ob(1, "A", "TRASH", 1, 0),
                                    "[LogFile]\nMessageToErrorFile=1\nErrorFile=cell.log\n");
    ASSERT_EQ(LoadCellLayout(path), 1);
    EXPECT_EQ(ctx().logFlag, 1);
    // The layout gives a bare file name, which is taken relative to the layout's own folder.
    EXPECT_EQ(ctx().logPath, (folder / "cell.log").string());
    command("RENDER");
    ctx().initSendStatus = 1;
    SendCellMessage(&ctx(), "GETJOINT 1");
    // Nothing closes the log before this read, so its lines must already have reached the file.
    std::ifstream log(folder / "cell.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    const std::string head = "\n Cell Simulation  File: " + path + ", Time: ";
    // Compares just the start, because the time that follows changes with each run.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\nRENDER \nSend Message  : GETJOINT 1\n"), std::string::npos);

    // A log the layout names outside its folder (or in a folder that does not exist, or behind a NUL byte that
    // would cut the name short) is refused.
    const std::string names[] = {"../outside.log", "/tmp/elsewhere.log", "nofolder/cell.log",
                                 std::string("cell\0sub/x.log", 14)};
    // The last name is built with its length of 14, since a plain literal would end at the NUL and
    // lose the rest.
    for (const std::string& name : names) {
        writeFile(path, "[Objects]\nCount=0\n[LogFile]\nMessageToErrorFile=1\nErrorFile=" + name + "\n");
        ui.boxes.clear();
        // A refused log does not fail the load. It leaves logging off, although the first load had
        // turned it on, and shows one box with the name as the layout gives it.
        ASSERT_EQ(LoadCellLayout(path), 1);
        EXPECT_EQ(ctx().logFlag, 0);
        EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Error:\nCannot append log file " + name}));
    }
    // "cell" is the file that would appear if the last name were cut at its NUL.
    EXPECT_FALSE(simtest::fs::exists(folder / "cell"));
    EXPECT_FALSE(simtest::fs::exists(folder.parent_path() / "outside.log"));
}

TEST_F(LayoutFiles, TheEnvironmentGivesEveryCameraItsBackdrop)
{
    simtest::writeBmp(resources / "Textures" / "Backdrop" / "Sky.bmp");
    const WindowId extras[] = {ui.addHostWindow(), ui.addHostWindow()};
    // Adds views for two more windows, so the checks below cover more than the main camera.
    SetHwndList(extras);
    EnvironmentRecord env;
    env[0] = {1, 1, 0, "Sky.bmp"};
    ASSERT_EQ(SetEnvironment(ctx(), env), 1);
    ctx().forEachView([](ViewRecord& v) { EXPECT_NE(v.camera->backdrop(), nullptr); });
    // With the second value 0 the colour is used instead of the picture, and the old backdrop has
    // to go. The lowest byte is red, so 0x0000FF becomes (1, 0, 0).
    env[0] = {1, 0, 0x0000FF, ""};
    SetEnvironment(ctx(), env);
    ctx().forEachView([](ViewRecord& v) {
        EXPECT_EQ(v.camera->backdrop(), nullptr);
        EXPECT_EQ(v.camera->background(), (gfx::Color{1, 0, 0}));
    });
    env[0] = {0, 0, 0, ""};
    SetEnvironment(ctx(), env);
    // With the first value 0 the background returns to the default light grey.
    EXPECT_EQ(ctx().mainView.camera->background(), (gfx::Color{0.8f, 0.8f, 0.8f}));
    // The floor size is kept and the scenery built again.
    ctx().layoutPath = layout("Count=0\n", "[General]\nShowFloor=0\n");
    ASSERT_EQ(SetFloorSize(ctx(), 3, 2), 1);
    EXPECT_FLOAT_EQ(ctx().floorX, 3);
    EXPECT_EQ(ctx().ground[kGroundFloor], 0u);
    EXPECT_NE(ctx().ground[kGroundLand], 0u);
}
