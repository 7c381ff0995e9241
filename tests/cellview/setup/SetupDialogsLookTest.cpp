// The stock set-up's dialogs as a user sees them, under a virtual X server (xvfb-run): the clamps dialog with its
// live preview drawn by the 3D control on the table's cell, the vise dialog with each vise's picture, and the 3D
// verifier's set-up; each fits the screen, shows its texts whole, and with WKAV_SCREENSHOTS naming a folder is
// written there as "dialog-<name>.png". Without a display the tests are skipped.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>
#include <filesystem>
#include <fstream>

#include "cellview/setup/C3DWnd.h"
#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/CDlgSetupClamps.h"
#include "cellview/setup/CDlgSetupRouterClamps.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/testing/RecordingSimHost.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "tests/support/EventPump.h"
#include "tests/support/TextFit.h"
#include "tests/support/XDisplayApp.h"

namespace {

namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("cellsetuplook_tests"));

class SetupDialogsLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        char pattern[] = "/tmp/cellsetuplook-XXXXXX";
        folder = mkdtemp(pattern);
        // The program folder's RESOURCE holds the shapes; the data folder the table's cell and the settings.
        fs::create_directories(folder / "RESOURCE");
        for (const auto& e : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/shapes"))
            if (e.path().extension() != ".md") fs::copy(e.path(), folder / "RESOURCE" / e.path().filename(), fs::copy_options::recursive);
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/ZORMILLTABLE.3DC", folder / "ZORMILLTABLE.3DC");
        sim3d::globals().programFolder = folder.string() + "/";
        sim3d::globals().host = &host;
        env.programIni = folder / "ZORMILL.INI";
        env.dataFolder = folder;
        env.edition = 1;
        std::ofstream(env.programIni) << "[Graphic]\nViseX=100\nClamp1Show=1\nClamp1Pos=90\nClamp4Show=1\n"
                                         "Clamp4Pos=190\nClamp4Angle=10\nStockDimMax0=6,4,1.5\n[Verify]\n"
                                         "StockDim=3,2,0.75\nSpacerDim=0,0,0.25\n";
        SetMachineContext(&context);
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetOperator(nullptr);
        SetMachineContext(nullptr);
        sim3d::globals().host = nullptr;
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void Look(QWidget& dialog, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        dialog.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        EXPECT_LE(dialog.frameGeometry().width(), screen.width());
        EXPECT_LE(dialog.frameGeometry().height(), screen.height());
        // OK and Cancel carry the pictures of the program's other dialogs wherever the style gives them.
        const bool pictures = dialog.style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &dialog);
        for (const char* id : {"1", "2"})
            if (auto* button = dialog.findChild<QPushButton*>(id)) {
                EXPECT_EQ(!button->icon().isNull(), pictures) << id;
            }
        std::vector<std::string> problems;
        CheckWindow(&dialog, problems);
        for (const std::string& p : problems) ADD_FAILURE() << p;
        if (const char* out = std::getenv("WKAV_SCREENSHOTS")) {
            QDir().mkpath(out);
            dialog.grab().save(QString("%1/dialog-%2.png").arg(QString::fromLocal8Bit(out), name));
        }
    }

    // The router's table cell in the data folder and its settings.
    void UseRouter(const std::string& settings)
    {
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/PELROUTERTABLE.3DC", folder / "PELROUTERTABLE.3DC");
        env.programIni = folder / "TVR.INI";
        env.cellBase = "PELROUTER";
        env.family = visesetup::ViseFamily::Router;
        std::ofstream(env.programIni) << settings;
    }
    static constexpr const char* kRouterStock =
        "[Graphic]\nViseX=50.8\nViseY=50.8\nStockDimMax0=20,20,4\n[Verify]\nStockDim=3,2,0.75\n";
    // The preview's drawing surface (the control's render window) among the dialog's widgets.
    static QWidget* RenderSurface(QWidget& dialog)
    {
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (QByteArray(w->metaObject()->className()).contains("RenderWidget")) return w;
        return nullptr;
    }

    fs::path folder;
    StockSetupEnvironment env;
    MachineContext context;
    RecordingOperator op;
    sim3d::testing::RecordingSimHost host;
};

TEST_F(SetupDialogsLook, TheClampsDialogDrawsItsTableWithTheStockAndClamps)
{
    for (int units : {0, 1}) {
        context.units.store(std::uint8_t(units));
        CDlgSetupSmallClamps dialog(env);
        ASSERT_TRUE(dialog.Preview());
        EXPECT_NE(dialog.Preview()->renderWindow(), sim3d::kNoWindow);
        // The clamps stand on the preview's own table, not on one of the dialog's.
        gfx::Clump* clamp = dialog.Scene().ClampModel(0);
        ASSERT_TRUE(clamp);
        EXPECT_TRUE(clamp->scene());
        EXPECT_TRUE(op.Boxes().empty());
        Look(dialog, units ? "stock-and-clamps-mm" : "stock-and-clamps");
    }
}

TEST_F(SetupDialogsLook, TheViseDialogShowsEachVise)
{
    const char* names[] = {"", "manual", "dual-axis", "single-axis"};
    for (int type = 1; type <= 3; ++type) {
        CDlgSetupVise dialog(env, type);
        Look(dialog, QString("stock-and-vise-%1").arg(names[type]));
    }
}

// The Kavmill's vises with its clamping kit, and the router's car jig with its part offset and jig position.
TEST_F(SetupDialogsLook, TheKavmillsAndTheRoutersViseDialogs)
{
    env.family = visesetup::ViseFamily::Kavmill;
    for (int type : {1, 4}) {
        CDlgSetupVise dialog(env, type);
        Look(dialog, type == 1 ? "kavmill-stock-and-vise-manual" : "kavmill-stock-and-vise-clamping-kit");
    }
    env.family = visesetup::ViseFamily::Router;
    CDlgSetupVise jig(env, 2);
    Look(jig, "pelrouter-stock-and-jig");
    EXPECT_TRUE(jig.findChild<QWidget*>(QString::number(CDlgSetupVise::kJigList))->isVisible());
}

// The Kavmill's six step-clamp sets on its table's preview: the middle pair holds the stock from both ends.
TEST_F(SetupDialogsLook, TheKavmillsStepClampsDialogDrawsItsTable)
{
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/KAVMILLTABLE.3DC", folder / "KAVMILLTABLE.3DC");
    env.programIni = folder / "KAVMILL.INI";
    env.cellBase = "KAVMILL";
    env.family = visesetup::ViseFamily::Kavmill;
    std::ofstream(env.programIni) << "[Graphic]\nViseX=150\nClamp3Show=1\nClamp3Pos=265\nClamp4Show=1\nClamp4Pos=105\n"
                                     "Clamp4Block=2\nStockDimMax0=12,8,4\n[Verify]\nStockDim=3,2,0.75\n";
    for (int units : {0, 1}) {
        context.units.store(std::uint8_t(units));
        CDlgSetupClamps dialog(env);
        ASSERT_TRUE(dialog.Preview());
        EXPECT_NE(dialog.Preview()->renderWindow(), sim3d::kNoWindow);
        gfx::Clump* stud = dialog.Scene().SetModel(2);
        ASSERT_TRUE(stud);
        EXPECT_TRUE(stud->scene());
        EXPECT_TRUE(op.Boxes().empty());
        Look(dialog, units ? "kavmill-stock-and-step-clamps-mm" : "kavmill-stock-and-step-clamps");
    }
}

// The router's table with its blue places, a step clamp on the stock and, for the grip kind, a grip clamp.
TEST_F(SetupDialogsLook, TheRoutersClampsDialogDrawsItsTable)
{
    UseRouter("[Graphic]\nViseX=50.8\nViseY=50.8\nStockDimMax0=20,20,4\n[StepClamps]\nClamp9Show=1\n"
              "[GripClamps]\nClamp9Show=1\nClamp9Angle=180\n[Verify]\nStockDim=3,2,0.75\n");
    for (int kind : {0, 1}) {
        CDlgSetupRouterClamps dialog(env, kind);
        ASSERT_TRUE(dialog.Preview());
        EXPECT_NE(dialog.Preview()->renderWindow(), sim3d::kNoWindow);
        ASSERT_TRUE(dialog.Scene().PlaceModel(8));
        EXPECT_TRUE(dialog.Scene().PlaceModel(8)->scene());
        EXPECT_TRUE(op.Boxes().empty());
        Look(dialog, kind ? "pelrouter-stock-and-grip-clamps" : "pelrouter-stock-and-step-clamps");
    }
}

// A double click on a blue mark in the router's preview reaches the dialog and selects the mark's place.
TEST_F(SetupDialogsLook, ADoubleClickOnTheRoutersPreviewSelectsThePlace)
{
    UseRouter(kRouterStock);
    CDlgSetupRouterClamps dialog(env, 0);
    ASSERT_TRUE(dialog.Preview());
    dialog.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* view = RenderSurface(dialog);
    ASSERT_NE(view, nullptr);
    // Find a pixel of a mark that is not place 1's, as the control itself reports the part under it.
    gfx::Clump* target = nullptr;
    QPoint at;
    for (int y = 2; y < view->height() && !target; y += 3)
        for (int x = 2; x < view->width() && !target; x += 3) {
            sim3d::PickRecord record;
            if (!dialog.Preview()->GetPickedRecord(nullptr, &record, short(x), short(y)) || record.kind != 1) continue;
            for (gfx::Clump* c = gfx::Clump::fromHandle(record.clump); c && !target; c = c->parent())
                for (int place = 1; place < 49 && !target; ++place)
                    if (c == dialog.Scene().Mark(place)) {
                        target = c;
                        at = {x, y};
                    }
        }
    ASSERT_NE(target, nullptr) << "no blue mark in the preview";
    int place = -1;
    for (int i = 0; i < 49; ++i)
        if (dialog.Scene().Mark(i) == target) place = i;
    QCursor::setPos(view->mapToGlobal(at));
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    PumpEventsUntil([&] { return dialog.Selected() == place; }, 20000);
    EXPECT_EQ(dialog.Selected(), place);
    EXPECT_TRUE(op.Boxes().empty());
}

// Counts the preview window's requests to render that reach the dialog.
class RedrawCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == WindowCommandEvent::kType && static_cast<WindowCommandEvent*>(e)->id == C3DWnd::kRedrawCommand)
            ++count;
        return false;
    }
    int count = 0;
};

// The window that carries the router's preview: the control's pick notice comes to it and goes on to the dialog,
// notices for other windows go on to the program's host, and an exposure renders the view again, once.
TEST_F(SetupDialogsLook, TheRoutersPreviewWindowPassesPicksOnAndRendersWhenExposed)
{
    UseRouter(kRouterStock);
    {
        CDlgSetupRouterClamps dialog(env, 0);
        ASSERT_TRUE(dialog.Preview());
        dialog.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        auto* window = dialog.findChild<C3DWnd*>("3DWnd");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dialog.Preview()->parentWidget(), window);
        EXPECT_EQ(dialog.Preview()->container(), window->Window());

        // The pick reaches the dialog, with its tag, after the notice was posted.
        ASSERT_NE(sim3d::globals().host, &host);
        sim3d::globals().host->post(window->Window(), sim3d::kWmSimObjectPicked, 112, 0);
        sim3d::globals().host->post(window->Window(), sim3d::kWmSimObjectTaken, 109, 0);
        EXPECT_EQ(dialog.Selected(), -1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Selected(), 11);
        EXPECT_TRUE(host.events.empty());
        sim3d::globals().host->post(window->Window() + 100, sim3d::kWmSimObjectPicked, 3, 4);
        ASSERT_EQ(host.posts(sim3d::kWmSimObjectPicked).size(), 1u);
        EXPECT_EQ(host.posts(sim3d::kWmSimObjectPicked)[0].lParam, 4);

        // Where the view no longer covers the window its background is exposed: that asks for one render, which
        // makes the view fill the window again, and sets off no other.
        QWidget* view = RenderSurface(*window);
        ASSERT_NE(view, nullptr);
        // The window is painted when the display asks for it, which on a loaded machine may take a while: the
        // render is waited for, then the events of a few more frames are let through to see that no other follows.
        RedrawCounter redraws;
        dialog.installEventFilter(&redraws);
        view->resize(view->size() / 2);
        EXPECT_TRUE(PumpEventsUntil([&] { return redraws.count > 0 && view->size() == window->size(); }, 20000));
        PumpEventsUntil([] { return false; }, 150);
        EXPECT_EQ(redraws.count, 1);
        EXPECT_EQ(view->size(), window->size());

        // Grown, the view fills the window again: no bare background where the table belongs.
        const QSize small = window->size();
        dialog.resize(dialog.size() + QSize(160, 120));
        EXPECT_TRUE(PumpEventsUntil([&] { return window->size() != small && view->size() == window->size(); }, 20000));
        const QImage seen = window->grab().toImage();
        const QColor background = dialog.palette().color(QPalette::Window);
        EXPECT_NE(seen.pixelColor(seen.width() - 3, seen.height() - 3), background);
        dialog.removeEventFilter(&redraws);

        // "Default Camera" looks straight down on the table from its own place and ends a pending camera move.
        dialog.findChild<QToolButton*>("1505")->click();
        dialog.findChild<QToolButton*>("1506")->click();
        sim3d::CameraRecord camera;
        ASSERT_EQ(dialog.Preview()->GetCameraPos(&camera), 1);
        EXPECT_FLOAT_EQ(camera.elevation, 90);
        EXPECT_FLOAT_EQ(camera.turnAngle, -90);
        EXPECT_FLOAT_EQ(camera.distance, 0.72f);
        EXPECT_FLOAT_EQ(camera.targetY, 0.3f);
        EXPECT_EQ(dialog.ViewMode(), 0);
        EXPECT_EQ(dialog.Preview()->GetNextClick(nullptr), 0);

        // Esc in the preview ends a pending camera move there and in the buttons, and leaves the dialog open.
        dialog.findChild<QToolButton*>("1508")->click();
        EXPECT_EQ(dialog.Preview()->GetNextClick(nullptr), 10);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(dialog.ViewMode(), 0);
        EXPECT_EQ(dialog.Preview()->GetNextClick(nullptr), 0);
        EXPECT_TRUE(dialog.isVisible());
    }
    // The engine's host is the program's again once the dialog is gone.
    EXPECT_EQ(sim3d::globals().host, &host);
}

// The four view buttons show pictures and name themselves in their tips.
TEST_F(SetupDialogsLook, TheRoutersViewButtonsShowPicturesAndTips)
{
    UseRouter(kRouterStock);
    env.preview = false;
    CDlgSetupRouterClamps dialog(env, 0);
    dialog.show();
    const std::pair<int, QString> buttons[] = {
        {1510, "Setup Clamps"}, {1505, "Redirect Camera"}, {1508, "Drag Image"}, {1506, "Default Camera"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.first);
        auto* button = dialog.findChild<QToolButton*>(QString::number(b.first));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QToolTip::hideText();
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(button, &ask);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), b.second);
    }
}

TEST_F(SetupDialogsLook, TheKavmillsToolHolderAndChangerSetUp)
{
    CDlgSetupATC::Environment e;
    e.programIni = env.programIni;
    e.programFolder = folder;
    CDlgSetupATC dialog(e);
    Look(dialog, "kavmill-setup-tool-holder-and-atc");
}

TEST_F(SetupDialogsLook, TheVerifierSetUp)
{
    CDlgSetup3dVerifier::Environment e;
    e.programIni = env.programIni;
    CDlgSetup3dVerifier dialog(e);
    Look(dialog, "3d-verify-setup");
}

}  // namespace
