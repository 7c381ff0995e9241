// The control over Qt (needs a display: run under xvfb-run): the logo, the render window's widget
// in the host's window, the drawn view with its overlay, mouse input reaching the engine, extra views
// in host widgets, and the render window ending with its host's window.
#include "tests/sim3d/SimTestSupport.h"

#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/RenderWidget.h"
#include "sim3d/qt/CWy3DSimPropPage.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "tests/support/TextFit.h"
#include "tests/support/DisplayHold.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>

using namespace sim3d;

namespace {

// Each test gets a fresh window system, registered in the globals, and a shown host widget of 320
// by 240 pixels. The control is made only when a test calls makeControl(). Its pointer is a plain
// one that nothing here deletes: the host widget it is given as parent takes it along.
struct ControlWidget : simtest::SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        windows = std::make_unique<QtWindowSystem>();
        globals().windows = windows.get();
        hostWidget = std::make_unique<QWidget>();
        hostWidget->resize(320, 240);
        hostWidget->show();
    }
    void TearDown() override
    {
        // The order matters: the host widget goes while the window system that the control in it
        // was made with still exists, and the base fixture is torn down last.
        control = nullptr;
        hostWidget.reset();
        windows.reset();
        SimTest::TearDown();
    }
    void makeControl()
    {
        control = new Wy3DSimWidget(*windows, hostWidget.get());
        control->show();
    }
    RenderWidget* renderWidget() const
    {
        // Null when the id has no widget or the widget is of another class, so tests assert on the
        // result before using it.
        return qobject_cast<RenderWidget*>(windows->widget(control->renderWindow()));
    }
    void send(QWidget* to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // `button` is the one that changed and `buttons` those held afterwards: a move has
        // NoButton with the held one, a release has its button with none held. sendEvent delivers
        // before it returns, so the effect can be checked on the next line.
        QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, buttons, mods);
        QCoreApplication::sendEvent(to, &e);
    }

    std::unique_ptr<QtWindowSystem> windows;
    std::unique_ptr<QWidget> hostWidget;
    Wy3DSimWidget* control = nullptr;
};

TEST_F(ControlWidget, ShowsTheLogoUntilItsRenderWindowDrawsTheView)
{
    makeControl();
    const QImage logo = control->grab().toImage();
    // A point 70 pixels left of the centre at half height, read before Open3D has made a render
    // window.
    EXPECT_EQ(logo.pixelColor(logo.width() / 2 - 70, logo.height() / 2), QColor(0, 0, 128));

    ASSERT_NE(control->Open3D(kModeCellSimulation, "", 0), kNoWindow);
    RenderWidget* view = renderWidget();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), hostWidget.get());
    EXPECT_EQ(view->objectName(), "CellSimulation1");
    EXPECT_EQ(view->size(), QSize(320, 240));

    writeFile(folder / "CELL.3DC", "[General]\nFloorSize=4.0 4.0\n");
    ASSERT_EQ(control->Load3DFile("CELL.3DC"), 1);
    ASSERT_EQ(control->RenderView(nullptr), 1);
    const QImage drawn = windows->image(control->renderWindow());
    ASSERT_FALSE(drawn.isNull());
    // The layout showed the main view's tilt bar: the view fills the window beside it.
    ASSERT_TRUE(view->tiltBar()->isVisible());
    // The bar stands at the right edge over the full height: were it 16 pixels wide, it would
    // start at x = 304 and leave a 304 by 240 picture.
    EXPECT_EQ(view->tiltBar()->geometry(), QRect(320 - view->tiltBar()->width(), 0, view->tiltBar()->width(), 240));
    EXPECT_EQ(drawn.size(), QSize(320 - view->tiltBar()->width(), 240));
    // Comparing images takes the format into account as well as the pixels, hence the conversion
    // of the grab to RGB32.
    EXPECT_EQ(view->grab(view->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32), drawn);
}

TEST_F(ControlWidget, TheOverlayIsPaintedOverTheView)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    Overlay overlay;
    overlay.line(0, 10, 39, 10, 0x0000FF, 1);  // red, as a Windows colour value
    // In the same byte order as the line's colour, 0xFF0000 is blue.
    overlay.text(20, 18, "007", 0xFF0000, true, true);
    paintOverlay(img, overlay);
    EXPECT_EQ(img.pixelColor(5, 10), QColor(255, 0, 0));
    bool white = false;  // the opaque label's background
    // Only rows 11 to 19, below the line, are searched, and one white pixel is enough, so the
    // check does not hang on the exact extent of the text.
    for (int x = 0; x < 40 && !white; ++x)
        for (int y = 11; y < 20 && !white; ++y) white = img.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

TEST_F(ControlWidget, MouseInputOfTheRenderWidgetMovesTheMainViewsCamera)
{
    makeControl();
    ASSERT_NE(control->Open3D(kModeCellSimulation, "", 0), kNoWindow);
    RenderWidget* view = renderWidget();
    ASSERT_NE(view, nullptr);
    SimContext& c = *currentSimContext();
    // The starting angle is kept so that the checks measure the change, whatever angle the camera
    // opens with.
    const float turn = c.mainView.turnAngle;

    // A right-button drag 20 pixels to the right turns the camera by -10 degrees.
    send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {100, 100});
    send(view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {120, 100});
    send(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {120, 100});
    EXPECT_FLOAT_EQ(c.mainView.turnAngle, turn - 10.0f);
    // The release must end the drag as well, or the next press would not start from a clean state.
    EXPECT_EQ(c.mainView.rightDrag, 0);

    // With Shift held the drag moves nothing.
    send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {100, 100}, Qt::ShiftModifier);
    // At half a degree a pixel these 40 pixels would turn the camera by 20 degrees if Shift were
    // ignored.
    send(view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {140, 100}, Qt::ShiftModifier);
    send(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {140, 100}, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(c.mainView.turnAngle, turn - 10.0f);

    // Escape ends the armed click.
    control->SetNextClick(nullptr, kClickRedirectCamera);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &esc);
    EXPECT_EQ(control->GetNextClick(nullptr), kClickNone);
}

TEST_F(ControlWidget, AnExtraViewIsPaintedInTheHostsWidget)
{
    makeControl();
    ASSERT_NE(control->Open3D(kModeCellSimulation, "", 0), kNoWindow);
    // Being local, the widget is destroyed at the end of the test body, before TearDown ends the
    // control and the window system.
    QWidget extra;
    extra.resize(100, 80);
    extra.show();
    const WindowId extraId = windows->idOf(&extra);
    ASSERT_EQ(control->SetHwndList(&extraId, 1), 1);
    // With an id given, that view is drawn; the null pointer in the first test drew the main view.
    ASSERT_EQ(control->RenderView(&extraId), 1);
    const QImage drawn = windows->image(extraId);
    ASSERT_EQ(drawn.size(), QSize(100, 80));
    EXPECT_EQ(extra.grab().toImage().convertToFormat(QImage::Format_RGB32), drawn);
}

TEST_F(ControlWidget, TheRenderWindowEndsWithItsHostsWindow)
{
    makeControl();
    const WindowId made = control->Open3D(kModeCellSimulation, "", 0);
    ASSERT_NE(made, kNoWindow);
    // Asserted first so that the zero below shows a window that went, not one that was never
    // counted.
    ASSERT_EQ(globals().renderWindowCount, 1);
    // The host's end takes the control with it, so the pointer is cleared first; the id kept in
    // `made` is what can still be asked about.
    control = nullptr;
    hostWidget.reset();
    EXPECT_EQ(findRenderWindow(made), nullptr);
    EXPECT_EQ(globals().renderWindowCount, 0);
    EXPECT_FALSE(windows->isWindow(made));
}

}  // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    // Looked for before InitGoogleTest, which takes the flags it knows out of argv. The 18
    // characters compared are the flag's whole name, so a form with "=1" behind it counts too.
    for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    // Listing runs no test body, so it needs neither a display nor a QApplication.
    if (listing) return RUN_ALL_TESTS();
    HoldDisplay();  // a virtual X server resetting just now takes the program a moment later
    // Qt wants the application object before any widget, and this one outlives all the tests.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

TEST_F(ControlWidget, ThePropertyPageShowsTheLogoLayoutAndLetsNothingBeEdited)
{
    // This local control hides the fixture's member, which stays null, and has no host widget. The
    // page is declared after it and so is destroyed before the control it refers to.
    Wy3DSimWidget control(*windows, nullptr);
    control.setLogo3D("/home/teacher/cells/LINE1.K5Q");
    CWy3DSimPropPage page(control);
    page.show();
    EXPECT_EQ(page.windowTitle(), "Wy3DSim Property Page");
    auto* shown = page.findChild<QLineEdit*>("logo3D");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), "/home/teacher/cells/LINE1.K5Q");
    for (QLineEdit* edit : page.findChildren<QLineEdit*>()) EXPECT_TRUE(edit->isReadOnly());
    std::vector<std::string> problems;
    CheckWindow(&page, problems);
    // Each problem becomes a failure of its own, so one run reports them all.
    for (const std::string& p : problems) ADD_FAILURE() << p;
    if (const char* out = std::getenv("WKAV_SCREENSHOTS")) page.grab().save(QString(out) + "/wy3dsim-property-page.png");
}
