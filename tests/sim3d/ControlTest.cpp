// The control as hosts drive it: opening its render window, the logo until a layout is given, the
// opening of the Logo3D layout, methods that always reach their own control's window, and the
// records and texts passed through the dispatch interface.
#include "SimTestSupport.h"

#include "sim3d/control/Wy3DSimCtrl.h"
#include "sim3d/control/Wyser32Library.h"
#include "sim3d/engine/ISerialLibrary.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectFinder.h"

#include "gfx/Raster.h"
#include "platform/Profile.h"

#include <atomic>
#include <thread>

using namespace sim3d;
using simtest::SimTest;

namespace {

// A control that records the wait notice and the about box its windowing side would show.
class NoticeRecordingCtrl : public CWy3DSimCtrl {
public:
    std::vector<std::string> shown;

protected:
    void showWaitNotice(bool on) override { shown.push_back(on ? "wait on" : "wait off"); }
    void showAboutBox() override { shown.push_back("about"); }
};

// A serial library that hands out what it was given and keeps the receiver, as the real one does.
class RecordingSerialLibrary : public ISerialLibrary {
public:
    int initSerialPort(std::uint64_t r) override
    {
        receiver = r;
        return result;
    }
    void exitSerialPort() override { ++exits; }
    std::uint64_t receiver = 0;
    int result = 1;
    int exits = 0;
};

struct Control : SimTest {
    // A control window inside a new host window; its render window is not open yet.
    WindowId place(CWy3DSimCtrl& ctrl)
    {
        const WindowId host = ui.addHostWindow({640, 480});
        const WindowId own = ui.createChildWindow(host, "Wy3DSim", "", {640, 480});
        EXPECT_TRUE(ctrl.onCreate(own, host));
        return host;
    }
    WyObjectData describe(const std::string& type, int id)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName(type + std::to_string(id));
        r.setType(type);
        r.intId = id;
        r.size1 = r.size2 = r.size3 = 0.2f;
        r.color = -1;
        return r;
    }
};

TEST_F(Control, OpensItsRenderWindowInTheHostsWindowForTheFiveModesOnly)
{
    CWy3DSimCtrl ctrl;
    const WindowId host = place(ctrl);

    EXPECT_EQ(ctrl.Open3D(6, "", 0), kNoWindow);
    EXPECT_EQ(ctrl.renderWindow(), kNoWindow);

    const WindowId made = ctrl.Open3D(kModeCellSimulation, "", 0);
    ASSERT_NE(made, kNoWindow);
    EXPECT_EQ(ctrl.renderWindow(), made);
    EXPECT_EQ(ctrl.container(), host);
    EXPECT_EQ(ui.windows.at(made).parent, host);
    EXPECT_EQ(ui.windows.at(made).className, "CellSimulation1");

    // A control whose window is gone has no container to open in.
    CWy3DSimCtrl orphan;
    EXPECT_FALSE(orphan.onCreate(kNoWindow, kNoWindow));
    ui.boxes.clear();
    EXPECT_EQ(orphan.Open3D(kModeCellSimulation, "", 0), kNoWindow);
    ASSERT_EQ(ui.boxTexts(), std::vector<std::string>{"Fail to create Wy3DSim"});
    EXPECT_EQ(ui.boxes[0].style, unsigned(kBoxIconError));
}

TEST_F(Control, DrawsTheLogoUntilALayoutIsNamedThenItsMainView)
{
    writeFile(folder / "CELL.3DC", "[General]\nFloorSize=4.0 4.0\n");
    CWy3DSimCtrl ctrl;
    place(ctrl);
    ASSERT_NE(ctrl.Open3D(kModeCellSimulation, "", 0), kNoWindow);
    ui.draws.clear();
    EXPECT_TRUE(ctrl.onDraw());
    EXPECT_TRUE(ui.draws.empty());

    EXPECT_EQ(ctrl.Load3DFile("CELL.3DC"), 1);
    EXPECT_EQ(ctrl.layoutName(), "CELL.3DC");
    ui.draws.clear();
    EXPECT_FALSE(ctrl.onDraw());
    ASSERT_EQ(ui.draws.size(), 1u);
    EXPECT_EQ(ui.draws[0].window, ctrl.renderWindow());
    // The main view takes the size of the host's window.
    const gfx::Camera& camera = *currentSimContext()->mainView.camera;
    EXPECT_EQ(camera.viewport().width, 640);
    EXPECT_EQ(camera.viewport().height, 480);
}

TEST_F(Control, ALogoLayoutOpensAsACimSimulationBehindTheWaitNotice)
{
    writeFile(folder / "LINE.K5Q", "[Objects]\nCount=0\n");
    NoticeRecordingCtrl ctrl;
    ctrl.setLogo3D("LINE.K5Q");
    place(ctrl);
    ASSERT_NE(ctrl.renderWindow(), kNoWindow);
    EXPECT_EQ(ui.windows.at(ctrl.renderWindow()).className, "CIMSimulation1");
    EXPECT_EQ(ctrl.shown, (std::vector<std::string>{"wait on", "wait off"}));
    EXPECT_EQ(ctrl.layoutName(), "LINE.K5Q");
    EXPECT_TRUE(globals().simulationActive);

    ctrl.AboutBox();
    EXPECT_EQ(ctrl.shown.back(), "about");
}

TEST_F(Control, ItsLogoLayoutIsKeptByTheContainerThatSetIt)
{
    writeFile(folder / "LINE.K5Q", "[Objects]\nCount=0\n");
    ProfilePropertyStore store((folder / "HOST.INI").string(), "Wy3DSim1");
    {
        CWy3DSimCtrl fresh;
        ASSERT_TRUE(fresh.ExchangeProperties(store, false));
        EXPECT_EQ(fresh.logo3D(), "");  // never stored: the default
        fresh.setLogo3D("LINE.K5Q");
        ASSERT_TRUE(fresh.ExchangeProperties(store, true));
    }
    EXPECT_EQ(plat::Profile((folder / "HOST.INI").string()).GetString("Wy3DSim1", "Version"), "1.0");
    // The container's next session: the control loaded from the store opens the layout as it is placed.
    CWy3DSimCtrl again;
    ASSERT_TRUE(again.ExchangeProperties(store, false));
    EXPECT_EQ(again.logo3D(), "LINE.K5Q");
    place(again);
    ASSERT_NE(again.renderWindow(), kNoWindow);
    EXPECT_EQ(ui.windows.at(again.renderWindow()).className, "CIMSimulation1");
    // A store that cannot be written says so.
    ProfilePropertyStore nowhere((folder / "missing" / "folder" / "HOST.INI").string(), "Wy3DSim1");
    EXPECT_FALSE(again.ExchangeProperties(nowhere, true));
}

TEST_F(Control, EveryMethodWorksOnItsOwnControlsScene)
{
    CWy3DSimCtrl first, second, closed;
    place(first);
    place(second);
    place(closed);
    ASSERT_NE(first.Open3D(kModeCellSetup, "", 0), kNoWindow);
    ASSERT_EQ(first.Load3DFile(""), 1);
    ASSERT_NE(second.Open3D(kModeCellSetup, "", 0), kNoWindow);
    ASSERT_EQ(second.Load3DFile(""), 1);

    writeShape("TRASH.RWX", simtest::part(0));
    for (int id : {1, 2, 4}) {
        const WyObjectData r = describe("TRASH", id);
        ASSERT_EQ(first.CreateAtLocation(&r, 0.5f * float(id), 0, 0, 0), 1) << id;
    }
    // The second control was made current last; the first still reaches its own objects.
    EXPECT_EQ(first.GetNewIntID(), 3);
    EXPECT_EQ(second.GetNewIntID(), 1);
    EXPECT_EQ(first.GetNewName("TRASH"), "TRASH3");
    EXPECT_EQ(second.GetNewName("TRASH"), "TRASH1");
    float x = 0, y = 0, z = 0, angle = 0;
    EXPECT_EQ(first.GetObjectPosition(2, &x, &y, &z, &angle), 1);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_EQ(second.GetObjectPosition(2, &x, &y, &z, &angle), 0);
    EXPECT_EQ(second.SetFloorSize(2.0f, 3.0f), 1);
    float fx = 0, fz = 0;
    EXPECT_EQ(first.GetFloorSize(&fx, &fz), 1);
    EXPECT_FLOAT_EQ(fx, 8.0f);
    EXPECT_EQ(second.GetFloorSize(&fx, &fz), 1);
    EXPECT_FLOAT_EQ(fz, 3.0f);

    // A control without a render window reaches none, whichever window was current before.
    EXPECT_EQ(closed.GetNewIntID(), 0);
    EXPECT_EQ(closed.GetNewName("TRASH"), "");
    EXPECT_EQ(closed.GetFloorSize(&fx, &fz), 0);
    EXPECT_EQ(closed.ShowRobotXYZ(1, 1), 0);
    EXPECT_EQ(closed.RenderView(nullptr), 0);
    WyObjectData out{};
    EXPECT_EQ(closed.GetObjectData(1, &out), 0);
}

TEST_F(Control, RecordsAndTextsPassedThroughTheInterface)
{
    writeShape("TRASH.RWX", simtest::part(0));
    CWy3DSimCtrl ctrl;
    place(ctrl);
    ASSERT_NE(ctrl.Open3D(kModeCellSetup, "", 0), kNoWindow);
    ASSERT_EQ(ctrl.Load3DFile(""), 1);
    const WyObjectData r = describe("TRASH", 7);
    ASSERT_EQ(ctrl.CreateAtLocation(&r, 0, 0, 0, 1), 1);

    // Missing records are refused, not read.
    EXPECT_EQ(ctrl.CreateAtLocation(nullptr, 0, 0, 0, 1), 0);
    EXPECT_EQ(ctrl.GetObjectData(7, nullptr), 0);
    EXPECT_EQ(ctrl.GetPickedRecord(nullptr, nullptr, 10, 10), 0);
    EXPECT_EQ(ctrl.GetCameraPos(nullptr), 0);
    EXPECT_EQ(ctrl.SetSendOptions(0, nullptr), 0);

    // By name the record also carries the object's scene handle.
    WyObjectData byName{};
    ASSERT_EQ(ctrl.GetObjectDataName("TRASH7", &byName), 1);
    EXPECT_EQ(byName.intId, 7);
    EXPECT_EQ(std::uint32_t(byName.reserved[3]), FindObjectByIntId(*currentSimContext(), 7)->handle());

    // A text argument ends at its first NUL.
    EXPECT_EQ(ctrl.SetObjectName(7, std::string_view("BIN\0junk", 8)), 1);
    EXPECT_NE(FindObjectByName(*currentSimContext(), "BIN"), nullptr);

    PickRecord pick;
    pick.kind = 9;
    EXPECT_EQ(ctrl.GetPickedRecord(nullptr, &pick, 0, 0), 1);  // a miss still answers 1

    const int options[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ctrl.SetSendOptions(99, options), 1);
    EXPECT_EQ(currentSimContext()->sendOptions, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));

    std::string resources;
    EXPECT_EQ(ctrl.GetResourcePath(&resources), 1);
    EXPECT_EQ(resources, globals().resourceFolder);
    EXPECT_FALSE(resources.empty());

    EXPECT_EQ(ctrl.ShowBuilding(7, 1, 1), 0);
    for (auto [set, get] : {std::pair{&CWy3DSimCtrl::ShowRobotXYZ, &CWy3DSimCtrl::GetShowRobotXYZ},
                            std::pair{&CWy3DSimCtrl::ShowRobotPath, &CWy3DSimCtrl::GetShowRobotPath},
                            std::pair{&CWy3DSimCtrl::ShowRobotJoints, &CWy3DSimCtrl::GetShowRobotJoints}}) {
        EXPECT_EQ((ctrl.*set)(0, 1), 1);
        EXPECT_EQ((ctrl.*get)(0), 1);
        EXPECT_EQ((ctrl.*set)(0, 0), 1);
        EXPECT_EQ((ctrl.*get)(0), 0);
    }

    // The last image of the main view; none into a missing target.
    gfx::Raster image;
    EXPECT_EQ(ctrl.DrawToDC(nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(ctrl.DrawToDC(&image, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(image.width(), currentSimContext()->mainView.camera->image().width());
}

TEST_F(Control, SendMsgRunsAsAHostCommandOfItsOwnWindow)
{
    CWy3DSimCtrl ctrl;
    place(ctrl);
    ASSERT_NE(ctrl.Open3D(kModeCellSimulation, "", 0), kNoWindow);
    host.clear();
    EXPECT_EQ(ctrl.SendMsg("setrender 1 0", 0), 0);
    EXPECT_EQ(globals().renderSwitch, 0);
    EXPECT_EQ(ctrl.SendMsg("message hello", 0), 0);
    EXPECT_EQ(host.replies(), std::vector<std::string>{"LINEMSG MESSAGE HELLO"});
}

TEST_F(Control, TheSerialLineFeedsItsOwnRenderWindowLineByLine)
{
    RecordingSerialLibrary serial;
    globals().serial = &serial;
    CWy3DSimCtrl ctrl;
    place(ctrl);
    // Without a render window there is nothing to receive the line.
    EXPECT_EQ(ctrl.InitSerialPort(), 0);
    ASSERT_NE(ctrl.Open3D(kModeCellSimulation, "", 0), kNoWindow);
    ASSERT_EQ(ctrl.InitSerialPort(), 1);
    ASSERT_EQ(serial.receiver, findRenderWindow(ctrl.renderWindow())->receiver());
    host.clear();
    // Bytes reach the window as the library's thread sends them: cut at the line ends (a lower-case 'e' is
    // one), run as host commands; a line without its end waits for the next block.
    const std::string block = "MESSAGE ONE\r\nMESSAGE twe";
    std::atomic<bool> delivered{false};
    std::thread library([&] {
        channel.send(serial.receiver, plat::Message{kWmCopyData, 0, kCopyDataSerialBytes,
                                                    std::vector<std::uint8_t>(block.begin(), block.end())});
        delivered = true;
    });
    while (!delivered) {
        ui.runPosted();
        std::this_thread::yield();
    }
    library.join();
    EXPECT_EQ(host.replies(), (std::vector<std::string>{"LINEMSG MESSAGE ONE", "LINEMSG MESSAGE TW"}));
    EXPECT_EQ(ctrl.ExitSerialPort(), 1);
    EXPECT_EQ(serial.exits, 1);
    serial.result = 0;
    EXPECT_EQ(ctrl.InitSerialPort(), 0);
    globals().serial = nullptr;
}

TEST_F(Control, WithoutItsSerialLibraryTheLineDoesNotOpen)
{
    Wyser32Library missing({folder.string()});
    globals().serial = &missing;
    CWy3DSimCtrl ctrl;
    place(ctrl);
    ASSERT_NE(ctrl.Open3D(kModeCellSimulation, "", 0), kNoWindow);
    // Nothing named libwyser32.so in the folder, nor where the loader looks for this test program.
    EXPECT_EQ(ctrl.InitSerialPort(), 0);
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(ctrl.ExitSerialPort(), 1);
    globals().serial = nullptr;
}

}  // namespace
