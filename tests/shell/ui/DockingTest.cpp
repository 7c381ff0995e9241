// The docking and floating bars, the row windows, the button-bar window and the tool bar base.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/base/AppProfile.h"
#include "shell/app/CMyToolBar.h"
#include "shell/base/FrameMessages.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CDockFloatWnd.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/docking/CWndBtnBarChild.h"
#include "shell/docking/CWndListView.h"
#include "tests/support/QtTestMain.h"

namespace {

// A main window that records the status-bar prompts of its windows.
class PromptFrame final : public QMainWindow, public FramePrompts {
public:
    PromptFrame() { resize(900, 700); }
    void ShowPrompt(const QString& text) override { prompts.append(text); }
    void RestorePrompt() override { prompts.append("<idle>"); }
    QStringList prompts;
};

class Child final : public CDockFloatWnd {
public:
    Child() { resize(180, 90); }
    QSize sizeHint() const override { return QSize(180, 90); }
    void OnShowNotice(bool shown) override { notices.append(shown); }
    QList<bool> notices;
    // The right clicks that reached it (screen points); with popup off it leaves them unhandled.
    QList<QPoint> clicks;
    bool popup = true;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        clicks.append(event->globalPos());
        event->setAccepted(popup);
    }
};

class DockFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        frame = std::make_unique<PromptFrame>();
        frame->setCentralWidget(new QWidget);
        bar = new CDockFloat("Position", frame.get());
        child = new Child;
        ASSERT_TRUE(bar->Create(child, 59400));
        frame->show();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<PromptFrame> frame;
    CDockFloat* bar = nullptr;
    Child* child = nullptr;
};

TEST_F(DockFixture, FloatsAroundItsChildThenWhereItWas)
{
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_TRUE(bar->IsBarVisible());
    EXPECT_EQ(bar->objectName(), "59400");
    ASSERT_TRUE(bar->Float(false));
    CFloatFrame* floating = bar->FloatingFrame();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(child->parentWidget(), floating);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_TRUE(bar->isHidden());
    // The first time the frame is sized around the child: its inside holds the child.
    EXPECT_EQ(floating->size(), QSize(180, 90));
    floating->SetFrameRect(QRect(120, 140, 220, 110));
    ASSERT_TRUE(bar->Dock(false));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_EQ(child->parentWidget(), bar);
    EXPECT_EQ(bar->FloatRect(), QRect(120, 140, 220, 110));
    // Floating again goes back to the last rectangle.
    bar->Float(false);
    EXPECT_EQ(bar->FloatingFrame()->OuterRect(), QRect(120, 140, 220, 110));
    // The close box only hides; the View menu's show brings the same frame back.
    CFloatFrame* same = bar->FloatingFrame();
    same->close();
    EXPECT_FALSE(bar->IsBarVisible());
    EXPECT_EQ(bar->FloatingFrame(), same);
    bar->ShowBar(true);
    EXPECT_TRUE(same->isVisible());
    // The child heard of each show and hide.
    QCoreApplication::processEvents();
    EXPECT_FALSE(child->notices.isEmpty());
    EXPECT_TRUE(child->notices.back());
}

TEST_F(DockFixture, FloatWindowEntryRoundTripAndFallbacks)
{
    bar->PlaceFloating(QRect(300, 200, 240, 130), true);
    const FloatWindowEntry saved = bar->Position();
    EXPECT_FALSE(saved.docked);
    EXPECT_TRUE(saved.visible);
    EXPECT_EQ(saved.floating, (std::array<int, 4>{300, 200, 540, 330}));
    EXPECT_EQ(saved.dockBar, kDockBarRight);
    // Docked and hidden, then the entry puts it back floating and shown where it was.
    bar->Dock(true);
    EXPECT_FALSE(bar->IsBarVisible());
    ASSERT_TRUE(bar->ApplyPosition(saved));
    ASSERT_NE(bar->FloatingFrame(), nullptr);
    EXPECT_EQ(bar->FloatingFrame()->frameGeometry(), QRect(300, 200, 240, 130));
    EXPECT_TRUE(bar->IsBarVisible());
    // A docked entry at the left.
    FloatWindowEntry left = saved;
    left.docked = true;
    left.dockBar = kDockBarLeft;
    ASSERT_TRUE(bar->ApplyPosition(left));
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar->FloatRect(), QRect(300, 200, 240, 130));  // kept for the next float
    // An unknown dock bar: the right one. A malformed entry: the top, and false.
    left.dockBar = 12345;
    bar->ApplyPosition(left);
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::RightDockWidgetArea);
    EXPECT_FALSE(bar->ApplyPosition(FloatWindowEntry::Parse("1,2,3")));
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::TopDockWidgetArea);
}

TEST_F(DockFixture, MovesOnlyWithCtrlAndSaysHowToDock)
{
    const QPoint title(20, 6);  // on the bar's title, above the child
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, title);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, title);
    EXPECT_TRUE(frame->prompts.isEmpty());
    QTest::mousePress(bar, Qt::LeftButton, Qt::ControlModifier, title);
    ASSERT_FALSE(frame->prompts.isEmpty());
    EXPECT_EQ(frame->prompts.front(), "Release the Ctrl key to dock the window or press it to prevent docking");
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::ControlModifier, title);
    EXPECT_EQ(frame->prompts.back(), "<idle>");
    // A Ctrl-drag of the child's face released away from every edge floats the bar there.
    bar->EndTracking(QRect(350, 260, 180, 90), frame->geometry().center(), true);
    ASSERT_FALSE(bar->IsDocked());
    EXPECT_EQ(bar->FloatingFrame()->frameGeometry().topLeft(), QPoint(350, 260));
    // A floating frame just moves.
    bar->EndTracking(QRect(360, 280, 10, 10), QPoint(0, 0), false);
    EXPECT_EQ(bar->FloatingFrame()->frameGeometry(), QRect(360, 280, 180, 90));
}

// A right click on the bar's title, docked, or on its floating frame's margin brings up its window's own pop-up; a
// window that leaves the click unhandled hands it back up to the bar, which has nothing else to offer (and does not
// pass it on again). The bar's own pop-up is "&Hide" alone.
TEST_F(DockFixture, ARightClickAnywhereOnTheBarIsItsWindows)
{
    // A menu of the bar's own (none of its window's) is noted and closed: it would hold the test.
    int barMenus = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&barMenus] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++barMenus;
            popup->close();
        }
    });
    closer.start(10);
    for (const bool handled : {true, false}) {
        SCOPED_TRACE(handled ? "the window's pop-up" : "a window without one");
        child->popup = handled;
        child->clicks.clear();
        const QPoint title = bar->mapToGlobal(QPoint(20, 6));
        QContextMenuEvent onTitle(QContextMenuEvent::Mouse, QPoint(20, 6), title);
        QCoreApplication::sendEvent(bar, &onTitle);
        bar->Float(false);
        CFloatFrame* floating = bar->FloatingFrame();
        ASSERT_NE(floating, nullptr);
        const QPoint margin = floating->mapToGlobal(QPoint(floating->width() - 1, floating->height() - 1));
        QContextMenuEvent onMargin(QContextMenuEvent::Mouse, floating->mapFromGlobal(margin), margin);
        QCoreApplication::sendEvent(floating, &onMargin);
        bar->Dock(false);
        ASSERT_EQ(child->clicks.size(), 2);
        EXPECT_EQ(child->clicks[0], title);
        EXPECT_EQ(child->clicks[1], margin);
    }
    EXPECT_EQ(barMenus, 0) << "the bar offered a menu of its own";
    bar->SetHideId(32868);
    std::unique_ptr<QMenu> menu(bar->MakeContextMenu(frame.get()));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "&Hide");
    menu->actions()[0]->trigger();
    EXPECT_FALSE(bar->IsBarVisible());
}

TEST(FloatFrame, KeptReachableOnTheScreen)
{
    TestApplication();
    PromptFrame frame;
    auto* bar = new CDockFloat("Info", &frame);
    auto* child = new Child;
    bar->Create(child, 59401);
    frame.show();
    bar->Float(false);
    const QRect screen = bar->FloatingFrame()->screen()->virtualGeometry();
    // Dragged so that 3 pixels stay on the screen at the right: pulled back to end at the edge.
    bar->FloatingFrame()->move(screen.right() - 2, 100);
    EXPECT_EQ(bar->FloatingFrame()->frameGeometry().right(), screen.right());
}

// A picture face whose keys stand at fixed places: it cannot be shown smaller than 180 x 90.
class Face final : public CDockFloatWnd {
public:
    Face() { resize(180, 90); }
    QSize sizeHint() const override { return QSize(180, 90); }
    QSize minimumSizeHint() const override { return QSize(180, 90); }
};

// A layout's place too small for a bar (a window manager's title bar takes from it) never cuts the bar's
// face, resizable or not; a place large enough is the frame's exactly, title bar included.
TEST(FloatFrame, NeverSmallerThanItsChildNeeds)
{
    TestApplication();
    PromptFrame frame;
    frame.show();
    for (const std::uint16_t style : {std::uint16_t(0), std::uint16_t(CDockFloat::kResizable)}) {
        SCOPED_TRACE(style);
        auto* bar = new CDockFloat("Jog", &frame);
        ASSERT_TRUE(bar->Create(new Face, 59403, style));
        bar->PlaceFloating(QRect(600, 100, 150, 60), true);
        CFloatFrame* floating = bar->FloatingFrame();
        ASSERT_NE(floating, nullptr);
        // Where the window system draws a frame, the outer rectangle starts at the place.
        EXPECT_EQ(floating->OuterRect().topLeft(), QPoint(600, 100));
        EXPECT_EQ(floating->size(), QSize(180, 90));
        EXPECT_EQ(floating->minimumSize(), QSize(180, 90)) << "nor can the operator shrink it";
        bar->PlaceFloating(QRect(600, 100, 300, 200), true);
        EXPECT_EQ(floating->OuterRect(), QRect(600, 100, 300, 200)) << "a larger place is taken as it is";
        EXPECT_EQ(floating->size(), QSize(300, 200).shrunkBy(floating->FrameMargins()));
        delete bar;
    }
}

// A row window that records which rows it draws.
class Rows final : public CWndListView {
public:
    Rows(int rows, unsigned flags) : CWndListView(rows, flags) {}
    void DrawRow(QPainter& painter, const QRect& row, int index) override
    {
        drawn.append(index);
        rects.append(row);
        CWndListView::DrawRow(painter, row, index);
    }
    QList<int> drawn;
    QList<QRect> rects;
};

TEST(ListView, LinesSpansAndSnapping)
{
    TestApplication();
    Rows four(4, 0);
    four.resize(100, 130);
    EXPECT_EQ(four.LineHeight(), 30);
    EXPECT_EQ(four.SnappedHeight(130), 128);
    // Row rectangles: inside the 1-pixel border, 2 pixels apart; sunken rows the room inside the frame.
    EXPECT_EQ(four.GetRowRect(0), QRect(1, 1, 98, 30));
    EXPECT_EQ(four.GetRowRect(1), QRect(1, 33, 98, 30));
    Rows sunken(4, CWndListView::kSunkenRows);
    sunken.resize(100, 130);
    EXPECT_EQ(sunken.GetRowRect(1), QRect(3, 35, 94, 26));

    Rows six(6, 0);
    const std::uint8_t spans[] = {1, 1, 1, 1, 1, 3};
    six.SetRowSpans(spans);
    EXPECT_EQ(six.TotalLines(), 8);
    six.resize(100, 2 * 6 + 8 * 20);
    EXPECT_EQ(six.GetRowRect(5).height(), 60);
    const std::uint8_t shorter[] = {2};
    six.SetRowSpans(shorter);  // the rows beyond the list span one line each
    EXPECT_EQ(six.TotalLines(), 7);

    EXPECT_FALSE(six.CreateTitled(987654, QRect(0, 0, 10, 10)));  // no such string: nothing made
    EXPECT_TRUE(six.CreateTitled(3200, QRect(0, 0, 100, 100)));
    EXPECT_EQ(six.windowTitle(), "Machine Info");
}

TEST(ListView, RowsOutsideThePaintedAreaAreNotDrawn)
{
    TestApplication();
    Rows view(4, 0);
    view.resize(100, 130);
    view.show();
    QCoreApplication::processEvents();
    view.drawn.clear();
    view.rects.clear();
    view.repaint(view.GetRowRect(2));
    EXPECT_EQ(view.drawn, QList<int>{2});
    EXPECT_EQ(view.rects.front(), view.GetRowRect(2));  // still in its own place
}

class Parent final : public CWndBtnBarChild {
public:
    explicit Parent(bool withClient) : withClient_(withClient) {}
    QWidget* CreateClient(const QRect& rect) override
    {
        asked = rect;
        return withClient_ ? new QWidget : nullptr;
    }
    QRect asked;

private:
    bool withClient_;
};

TEST(ButtonBarChild, BarOnTopClientBelow)
{
    TestApplication();
    Parent parent(true);
    parent.resize(300, 200);
    parent.show();
    ASSERT_TRUE(parent.Create());
    EXPECT_EQ(parent.asked, QRect(0, 27, 300, 173));
    EXPECT_EQ(parent.ButtonBar()->objectName(), "59392");
    QAction first("one"), second("two");
    parent.LoadButtons({&first, nullptr, &second});
    EXPECT_EQ(parent.ButtonBar()->actions().size(), 3);
    EXPECT_TRUE(parent.ButtonBar()->actions()[1]->isSeparator());
    parent.resize(400, 250);
    EXPECT_EQ(parent.Client()->geometry(), QRect(0, 27, 400, 223));
    EXPECT_EQ(parent.ButtonBar()->geometry(), QRect(0, 0, 400, 27));
    Parent none(false);
    EXPECT_FALSE(none.Create());
}

TEST(MyToolBar, PushedToTheFarEndItTakesARowOfItsOwn)
{
    TestApplication();
    QMainWindow frame;
    frame.resize(800, 600);
    frame.setCentralWidget(new QWidget);
    auto* standard = new QToolBar("Standard", &frame);
    standard->addAction("a");
    auto* inputs = new CMyToolBar("Inputs", &frame);
    QAction* input = inputs->addAction("In 1");
    frame.addToolBar(Qt::TopToolBarArea, standard);
    frame.addToolBar(Qt::TopToolBarArea, inputs);
    frame.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.toolBarBreak(inputs));
    EXPECT_FALSE(inputs->WrapTest(QPoint(100, 0)));
    RedockEvent redock(QPoint(frame.width() - 4, 0));
    QCoreApplication::sendEvent(inputs, &redock);
    EXPECT_TRUE(redock.Redocked());
    EXPECT_TRUE(frame.toolBarBreak(inputs));
    EXPECT_EQ(frame.toolBarArea(inputs), Qt::TopToolBarArea);
    // A quick second click on a button is a second click.
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(input, &QAction::triggered, [&clicks] { ++clicks; });
    QWidget* button = inputs->widgetForAction(input);
    ASSERT_NE(button, nullptr);
    // As the window system delivers a double-click: press, release, double-click, release.
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre), button->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &twice);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(frame.toolBarArea(inputs), Qt::TopToolBarArea);
}

}  // namespace
