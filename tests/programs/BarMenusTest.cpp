// The docking windows' right-click menus and their places, as a user meets them from a first start under a window
// manager (openbox), on a mill and on a lathe. A right click through the X server (xdotool) anywhere on a bar (the
// title of a docked one, the margin round its window, the gaps between its window's buttons, its face) brings up the
// bar's own menu, docked and floating, and no menu offers "Dockable". The mills' position window floated by a Ctrl-drag
// is docked again by a layout of the Window menu. A window state kept with the operator panel docked (as an older
// version's "Dockable" left it; the lathes' position window too), or the mills' position window floating, comes back
// at the next start with the panel whole and floating at its layout's place (on the lathe with the main window
// maximised, which the window manager maximises again after the restore), the position window where its layout puts
// it, its readouts in view, the other bars where they were left. With WKAV_SCREENSHOTS naming a folder the menus and
// the screens are drawn there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/WindowFrame.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CDockFloatWnd.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/state/DockState.h"
#include "shell/state/ScreenLayout.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/ScreenRects.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("barmenus_tests"));

using Docking = CMainFrame::Docking;
using Entries = std::vector<std::string>;

const char* NameOf(Docking which)
{
    switch (which) {
    case Docking::Position: return "position window";
    case Docking::Jog: return "jog bar";
    case Docking::Verify: return "verification window";
    case Docking::Panel: return "operator panel";
    case Docking::Info: return "Machine Info";
    }
    return "bar";
}

// What each bar's menu offers.
Entries ExpectedMenu(Docking which, bool lathe)
{
    switch (which) {
    case Docking::Jog: return {"Set-up...", "Go To...", "Set/Check Home...", "Hide"};
    case Docking::Verify:
        if (lathe) return {"Setup...", "Redraw", "Stop Redraw", "Reset", "Hide"};
        return {"Solid", "Centerline", "Setup...", "Redraw", "Stop Redraw", "Reset", "Hide"};
    default: return {"Hide"};
    }
}

std::string Joined(const Entries& entries)
{
    std::string text;
    for (const std::string& e : entries) text += (text.empty() ? "" : ", ") + e;
    return "[" + text + "]";
}

class BarMenus : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    BarMenus() : FirstStartFixture("barmenus") { fillScreen_ = false; }

    bool Lathe() const { return ProgramBuildOf(GetParam()).lathe; }
    std::string Name() const { return ProgramNameOf(GetParam()); }

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
        frame_ = app_->MainFrame();
        frame_->show();
        SetOperator(app_->Operator());
        Settle();
        // Until the start's windows have settled under the window manager (on a busy machine it maximises a main window
        // kept maximised well after it framed it, and the bars follow the client area until then).
        ASSERT_TRUE(PumpUntil([this] { return !frame_->PlacingLayout(); }, 30000)) << "the start's windows never settled";
    }
    // File > Exit, as the user leaves the program.
    void Exit()
    {
        QMetaObject::invokeMethod(frame_, [this] { frame_->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
        ASSERT_TRUE(RunUntilProgramCloses());
        EndProgram();
        frame_ = nullptr;
    }
    // The window manager frames what shows, and the program's timers place what they place.
    static void Settle() { PumpUntil([] { return false; }, 800); }
    void Run(int command)
    {
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(command)) << command;
        Settle();
    }
    CDockFloat* Bar(Docking which) const { return frame_->DockingBar(which); }
    static void Xdotool(const std::string& words)
    {
        ASSERT_EQ(std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()), 0) << words;
    }

    // Where on a bar a right click can land, by what the pointer is over there.
    std::string PartAt(const CDockFloat* bar, const QPoint& at) const
    {
        const QWidget* under = QApplication::widgetAt(at);
        const QWidget* child = bar->Child();
        if (!under || !child) return {};
        if (bar->IsDocked() && under == bar)
            return at.y() < child->mapToGlobal(QPoint(0, 0)).y() ? "title" : "margin";
        if (!bar->IsDocked() && under == bar->FloatingFrame()) return "margin";
        if (under == child) return "face between its buttons";
        if (!child->isAncestorOf(under)) return {};
        if (qobject_cast<const QToolBar*>(under)) return "button bar between its buttons";
        if (qobject_cast<const CDockFloatWnd*>(under)) return "view";
        return {};
    }
    // A point of each part of a bar that shows in front (clear of its edges), looked for over the bar's rectangle.
    std::map<std::string, QPoint> Parts(const CDockFloat* bar) const
    {
        const QWidget* outer = bar->IsDocked() ? static_cast<const QWidget*>(bar) : bar->FloatingFrame();
        std::map<std::string, QPoint> parts;
        if (!outer || !outer->isVisible()) return parts;
        const QRect r = GlobalRect(outer);
        for (int y = r.top() + 3; y <= r.bottom() - 3; y += 2)
            for (int x = r.left() + 3; x <= r.right() - 3; x += 2) {
                const QPoint at(x, y);
                const std::string part = PartAt(bar, at);
                if (part.empty() || parts.count(part)) continue;
                bool clear = true;
                for (const QPoint step : {QPoint(3, 0), QPoint(-3, 0), QPoint(0, 3), QPoint(0, -3)})
                    clear = clear && PartAt(bar, at + step) == part;
                if (clear) parts[part] = at;
            }
        return parts;
    }

    // The menu a right click at a point of the screen brings up (the mouse's own, through the X server): its entries
    // without their '&' and separators, drawn as a picture; none when no menu came.
    std::optional<Entries> MenuAt(const QPoint& at, const std::string& shot)
    {
        std::optional<Entries> entries;
        QTimer watch;
        // A menu opened with exec() holds its own event loop until it closes: it is read and closed from in there.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (entries || !menu || !menu->isVisible()) return;
            entries.emplace();
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    entries->push_back(action->text().remove('&').toStdString());
            Save(menu->grab(), "menu-" + shot);
            menu->close();
        });
        watch.start(20);
        Xdotool("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3");
        PumpUntil([&] { return entries.has_value() && !QApplication::activePopupWidget(); }, 5000);
        watch.stop();
        if (QWidget* left = QApplication::activePopupWidget()) left->close();
        return entries;
    }

    // A right click on every part of every bar that shows: the bar's own menu each time. The parts clicked are kept.
    void ExpectEveryMenu(const std::string& state)
    {
        SCOPED_TRACE(state);
        clicked_.clear();
        for (int i = 0; i < CMainFrame::kDockingCount; ++i) {
            const auto which = static_cast<Docking>(i);
            const CDockFloat* bar = Bar(which);
            if (!bar || !bar->IsBarVisible()) continue;
            const std::string where = std::string(bar->IsDocked() ? "docked " : "floating ") + NameOf(which);
            for (const auto& [part, at] : Parts(bar)) {
                const std::optional<Entries> menu = MenuAt(at, Name() + "-" + where + "-" + part);
                ASSERT_TRUE(menu) << "no menu on the " << part << " of the " << where << " at " << at.x() << ","
                                  << at.y();
                EXPECT_EQ(*menu, ExpectedMenu(which, Lathe()))
                    << "the " << part << " of the " << where << " offers " << Joined(*menu);
                clicked_[which].push_back(part);
            }
        }
    }
    bool Clicked(Docking which, const std::string& part) const
    {
        const auto it = clicked_.find(which);
        return it != clicked_.end() && std::find(it->second.begin(), it->second.end(), part) != it->second.end();
    }

    // The mills' docked position window dragged by its face with Ctrl held to the middle of the main window, and let go
    // there with Ctrl still held: it floats there.
    void FloatPositionByCtrlDrag()
    {
        CDockFloat* position = Bar(Docking::Position);
        ASSERT_TRUE(position && position->IsDocked());
        const std::map<std::string, QPoint> parts = Parts(position);
        ASSERT_TRUE(parts.count("face between its buttons")) << "no face of the docked position window in view";
        const QPoint from = parts.at("face between its buttons");
        const QPoint to = frame_->geometry().center();
        const auto point = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
        Xdotool("mousemove --sync " + point(from) + " keydown ctrl mousedown 1 mousemove --sync " +
                point(from + QPoint(30, 30)) + " mousemove --sync " + point(to) + " mouseup 1 keyup ctrl");
        ASSERT_TRUE(PumpUntil([position] { return !position->IsDocked(); }, 10000))
            << "the position window did not float";
        Settle();
    }

    // The mills' position window docked at the right, no floating window over its readouts.
    void ExpectPositionDocked(const std::string& state)
    {
        SCOPED_TRACE(state);
        const CDockFloat* position = Bar(Docking::Position);
        ASSERT_NE(position, nullptr);
        ASSERT_TRUE(position->IsDocked() && position->IsBarVisible()) << "the position window is not docked in view";
        EXPECT_EQ(position->DockBarId(), kDockBarRight);
        const QRect readouts = GlobalRect(position->Child());
        for (int i = 0; i < CMainFrame::kDockingCount; ++i)
            if (const auto outer = frame_->FloatingOuter(static_cast<Docking>(i))) {
                EXPECT_FALSE(outer->intersects(readouts))
                    << NameOf(static_cast<Docking>(i)) << " at " << Text(*outer) << " over the position window at "
                    << Text(readouts);
            }
    }

    // A bar floating, shown, at the Preparation screen's place (the layout the first start left), its window whole in
    // its frame and no other floating bar over it.
    void ExpectFloatingAtItsPlace(Docking which)
    {
        SCOPED_TRACE(NameOf(which));
        const CDockFloat* bar = Bar(which);
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->IsDocked()) << "docked again at the start";
        const CFloatFrame* floating = bar->FloatingFrame();
        ASSERT_TRUE(floating && floating->isVisible() && bar->IsBarVisible()) << "not in view";
        const QRect outer = WindowFrameRect(*floating);
        // (The lathes' layouts leave their verification window where it is: it stands beside the bars they place.)
        std::optional<QRect> planned;
        if (Lathe() && which == Docking::Verify) planned = frame_->LatheVerifyPlace();
        for (const auto& [placed, rect] : frame_->PlannedBars(kPreparationScreen))
            if (placed == which) planned = rect;
        ASSERT_TRUE(planned) << "the layout places no such bar";
        EXPECT_EQ(Text(outer), Text(*planned)) << "not at its layout's place";
        const QWidget* face = bar->Child();
        EXPECT_TRUE(GlobalRect(floating).contains(GlobalRect(face))) << "its window is cut by its frame";
        EXPECT_GE(face->width(), floating->NeededSize().width()) << "its window cut";
        EXPECT_GE(face->height(), floating->NeededSize().height()) << "its window cut";
        for (int i = 0; i < CMainFrame::kDockingCount; ++i)
            if (const auto other = frame_->FloatingOuter(static_cast<Docking>(i)); other && Docking(i) != which) {
                EXPECT_FALSE(other->intersects(outer))
                    << NameOf(Docking(i)) << " at " << Text(*other) << " over it at " << Text(outer);
            }
    }

    void Save(const QPixmap& picture, const std::string& state) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        std::string word = "bar-menus-" + state;
        for (char& c : word)
            if (c == ' ' || c == '/') c = '-';
        const QSize screen = QGuiApplication::primaryScreen()->size();
        picture.save(QString("%1/%2-%3x%4.png")
                         .arg(folder, QString::fromStdString(word))
                         .arg(screen.width())
                         .arg(screen.height()));
    }
    void Shoot(const std::string& state) const
    {
        QCoreApplication::processEvents();
        Save(QGuiApplication::primaryScreen()->grabWindow(0), Name() + "-" + state);
    }

    CMainFrame* frame_ = nullptr;
    std::map<Docking, std::vector<std::string>> clicked_;  // the parts of each bar the last round clicked
};

TEST_P(BarMenus, EveryPartOfEveryBarOffersItsOwnMenuAndAKeptStateComesBackAtTheLayoutsPlaces)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // On the lathe the main window maximised (and the screen laid out in it): at the next start the window manager
    // maximises it again after the state is restored, and the bars put at their layout's places follow it there.
    if (Lathe()) {
        frame_->showMaximized();
        Settle();
        ASSERT_NO_FATAL_FAILURE(Run(cmd::PreparationScreen));
    }
    // The lathes' layouts hide the verification window: View > Verify Window shows it.
    if (!Bar(Docking::Verify)->IsBarVisible()) {
        ASSERT_NO_FATAL_FAILURE(Run(cmd::ViewVerify));
    }
    Shoot("first-start");
    ASSERT_NO_FATAL_FAILURE(ExpectEveryMenu("first start"));
    for (const Docking which : {Docking::Position, Docking::Jog, Docking::Verify, Docking::Panel, Docking::Info})
        EXPECT_TRUE(clicked_.count(which)) << "no part of the " << NameOf(which) << " clicked";
    EXPECT_TRUE(Clicked(Docking::Verify, "button bar between its buttons"));
    if (Lathe()) {
        EXPECT_TRUE(Clicked(Docking::Panel, "margin")) << "the panel's grey margin beside its face";
    } else {
        EXPECT_TRUE(Clicked(Docking::Position, "title")) << "the docked position window's title";
        // Floated with Ctrl held: its menu the same; a layout docks it again.
        ASSERT_NO_FATAL_FAILURE(FloatPositionByCtrlDrag());
        ASSERT_NO_FATAL_FAILURE(ExpectEveryMenu("the position window floated"));
        EXPECT_TRUE(clicked_.count(Docking::Position));
        Shoot("position-floated");
        ASSERT_NO_FATAL_FAILURE(Run(cmd::PreparationScreen));
        ExpectPositionDocked("Window > Preparation Screen");
        ASSERT_NO_FATAL_FAILURE(FloatPositionByCtrlDrag());
    }

    // The operator panel and the verification window docked (and the lathes' position window), as an older version's
    // "Dockable" left them: the docked titles' menus the same. File > Exit keeps them so.
    std::vector<Docking> docked = {Docking::Panel, Docking::Verify};
    if (Lathe()) docked.push_back(Docking::Position);
    for (const Docking which : docked) Bar(which)->Dock(false);
    Settle();
    ASSERT_NO_FATAL_FAILURE(ExpectEveryMenu("the panel docked"));
    EXPECT_TRUE(Clicked(Docking::Panel, "title")) << "the docked panel's title";
    EXPECT_TRUE(Clicked(Docking::Verify, "title")) << "the docked verification window's title";
    Shoot("panel-docked");
    // The other floating bars, which stand where the layout put them, come back there.
    std::map<Docking, QRect> left;
    for (int i = 0; i < CMainFrame::kDockingCount; ++i)
        if (const auto outer = frame_->FloatingOuter(static_cast<Docking>(i)); outer && Docking(i) != Docking::Position)
            left[static_cast<Docking>(i)] = *outer;
    const std::filesystem::path ini = app_->ProgramIniPath();
    ASSERT_NO_FATAL_FAILURE(Exit());
    plat::Profile::Forget(ini);
    const plat::Profile kept(ini);
    for (const auto& [key, keptDocked] :
         {std::pair{"PanelMain", true}, std::pair{"VerifyMain", true}, std::pair{"PositionMain", Lathe()}}) {
        const std::optional<FloatWindowEntry> entry = FloatWindowEntry::Parse(kept.GetString("FloatWindow", key, ""));
        ASSERT_TRUE(entry) << key;
        EXPECT_EQ(entry->docked, keptDocked) << key << " kept as it was left";
    }

    // Started again: the bars where the layouts put them.
    ASSERT_NO_FATAL_FAILURE(Start());
    Shoot("started-again");
    ExpectFloatingAtItsPlace(Docking::Panel);
    ExpectFloatingAtItsPlace(Docking::Verify);
    for (const auto& [which, outer] : left) {
        const auto now = frame_->FloatingOuter(which);
        EXPECT_TRUE(now && *now == outer) << "the " << NameOf(which) << " left at " << Text(outer) << " stands at "
                                          << (now ? Text(*now) : "none");
    }
    if (Lathe())
        ExpectFloatingAtItsPlace(Docking::Position);
    else
        ExpectPositionDocked("started again");
    ASSERT_NO_FATAL_FAILURE(ExpectEveryMenu("started again"));
}

INSTANTIATE_TEST_SUITE_P(MillAndLathe, BarMenus, ::testing::Values(ProgramId::Zormill, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
