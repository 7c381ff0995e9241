// The main window's screen layouts: the Window menu's Preparation, Run And Edit, Run and Graphic screens
// and the program screens (tiled or cascaded), worked out by ComputeScreenLayout and applied here to the
// docking windows that exist, the program and 3D windows and the logo window.
#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "core/base/AppProfile.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CFrameClient.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/base/WindowFrame.h"
#include "shell/base/WindowStaysOnTop.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/ProgramScreenLayout.h"

namespace {

QRect ToQRect(const LayoutRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// The least a program window is given by the program screen's arrangements while the room allows it: tiled, its title
// with its buttons readable and a few lines; cascaded, a program's lines and a few more of them.
constexpr LeastSize kTileLeast{200, 100};
constexpr LeastSize kCascadeLeast{240, 160};

// A program window back from maximised or minimised.
void Restore(QMdiSubWindow* window)
{
    if (window && (window->isMaximized() || window->isMinimized())) window->showNormal();
}

}  // namespace

int CMainFrame::GetScreenClass() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return 0;
    return ::GetScreenClass(s->geometry().width(), s->geometry().height());
}

ScreenLayoutInput CMainFrame::LayoutInput() const
{
    ScreenLayoutInput in;
    const QPoint origin = client_->mapToGlobal(QPoint(0, 0));
    in.client = {origin.x(), origin.y(), client_->width(), client_->height()};
    in.screenClass = GetScreenClass();
    // The display scale: logical pixels per inch against 96.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        in.sx = s->logicalDotsPerInchX() / 96.0;
        in.sy = s->logicalDotsPerInchY() / 96.0;
    }
    in.runwell = app_.Edition() != 0;
    in.documentFrame = ActiveDocumentFrame() != nullptr;
    in.graphicFrame = graphicFrame_ != nullptr;
    return in;
}

void CMainFrame::ClearScreen(int type, const std::vector<Docking>& placedNext)
{
    screenType_ = type;
    if (graphicFrame_) {
        Restore(graphicFrame_);
        // Hidden while active, it hands the activation on to the window in front of those left (a program screen shows
        // them without it: the one in front is the one worked in).
        const bool wasActive = client_->activeSubWindow() == graphicFrame_;
        graphicFrame_->hide();
        if (wasActive) ActivateFrontWindow();
    }
    Restore(ActiveDocumentFrame());
    // The mills' position window floated by a Ctrl-drag back in its dock at the right, where their layouts have it.
    KeepPositionDocked();
    // The bars the layouts place float, out of sight until placed. The position window, which no layout
    // places, stays where it is: hiding it would leave the machine without its position display. A floating bar the
    // layout places next stays in sight: hidden and shown again at once, a window manager may lose its frame.
    for (Docking which : {Docking::Jog, Docking::Info, Docking::Panel, Docking::Verify}) {
        CDockFloat* bar = DockingBar(which);
        if (!bar) continue;
        const bool next = std::find(placedNext.begin(), placedNext.end(), which) != placedNext.end();
        if (!next || bar->IsDocked()) bar->Float(true);
    }
    logo_->hide();
}

void CMainFrame::SetScreen(int type)
{
    const PlacingScope placing(placing_);
    std::vector<Docking> placedNext;
    for (const auto& [which, rect] : PlannedBars(type)) placedNext.push_back(which);
    ClearScreen(type, placedNext);
    // The client's place as the frame lays it out now.
    if (layout()) layout()->activate();
    if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    if (type == kProgramScreen || type == kGraphicScreen) {
        // The lathes' position window, which stays in sight, goes back to its own place first: the program windows'
        // room is worked out beside it.
        if (app_.Build().lathe) PlaceLatheScreen(type);
        if (type == kGraphicScreen && graphicFrame_) graphicFrame_->showMaximized();
        return;
    }
    laidClient_ = LayoutInput().client;
    laidFrame_ = CFloatFrame::ExpectedFrame(this);
    if (app_.Build().lathe) {
        PlaceLatheScreen(type);
        screenType_ = type;
        frameClient_->ArrangeIcons();
        return;
    }
    const ScreenLayout placed = ComputeScreenLayout(type, LayoutInput());
    for (const auto& [which, rect] : PlannedBars(type))
        if (CDockFloat* bar = DockingBar(which)) bar->PlaceFloating(rect, true);
    if (placed.graphicFrame.placed && graphicFrame_) {
        graphicFrame_->setGeometry(ToQRect(placed.graphicFrame.rect));
        graphicFrame_->show();
    }
    if (CMDIOwnerDrawChildWnd* document = ActiveDocumentFrame(); placed.documentFrame.placed && document) {
        PlaceActiveDocument(document, ToQRect(placed.documentFrame.rect));
    } else if (placed.graphicFrame.placed) {
        CellInFront();
    }
    if (placed.logo.placed) {
        const QRect logo = ToQRect(placed.logo.rect);
        logo_->setGeometry(QRect(mapFromGlobal(logo.topLeft()), logo.size()));
        logo_->SetBitmap(placed.logoBitmap);
        logo_->show();
        logo_->raise();
        logo_->repaint();
    }
    screenType_ = type;
    // The icons of minimised windows above the bars just placed, in front of the windows laid.
    frameClient_->ArrangeIcons();
}

void CMainFrame::CellInFront()
{
    // The 3D window takes the program windows' room too: they stand out of sight behind it (its window in front is the
    // active one).
    if (!graphicFrame_ || !graphicFrame_->isVisible()) return;
    BringForward(graphicFrame_);
}

std::vector<std::pair<CMainFrame::Docking, QRect>> CMainFrame::PlannedBars(int type) const
{
    if (type < kPreparationScreen || type > kRunScreen) return {};
    if (app_.Build().lathe) return PlannedLatheBars(type);
    const ScreenLayout placed = ComputeScreenLayout(type, LayoutInput());
    std::vector<std::pair<Docking, QRect>> bars;
    for (const auto& [which, window] : {std::pair{Docking::Panel, &placed.panel}, std::pair{Docking::Jog, &placed.jog},
                                        std::pair{Docking::Info, &placed.info}, std::pair{Docking::Verify, &placed.verify}})
        if (DockingBar(which) && window->placed) bars.emplace_back(which, ToQRect(window->rect));
    return bars;
}

void CMainFrame::KeepScreenBesideBar(QToolBar* bar)
{
    if (!bar) return;
    connect(bar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // At the start the saved windows take their places first; the screen in force is the one the program left with.
        // A bar the window state brought back stood in that screen when it was kept (laid out again, it would move the
        // program windows put back): only a bar shown for the first time since the changer was switched on takes its
        // room from that screen, and a bar kept shown that goes because the changer is off now gives its room back.
        const bool starting = app_.AppFlags() & kAppStarting;
        if (starting && visible && !barSwitchedOn_) return;
        const int last = app_.Profile() ? app_.Profile()->GetProfileInt("Settings", "LastScreenPos", kCustomScreen)
                                        : kCustomScreen;
        // The client area as the bar left it (the frame lays its bars out later).
        const LayoutRect before = LayoutInput().client;
        QTimer::singleShot(0, this, [this, starting, last, before] {
            if (placing_) return;
            const int type = starting ? last : screenType_;
            if (type >= kPreparationScreen && type <= kGraphicScreen) {
                SetScreen(type);
                if (type == kProgramScreen && arranged_) {
                    const bool wasPlacing = placing_;
                    placing_ = true;
                    ArrangeDocuments(*arranged_);
                    frameClient_->ArrangeIcons();
                    placing_ = wasPlacing;
                }
            } else if (starting) {
                // A screen of the user's own was made beside the bar: the Preparation screen takes its place.
                SetScreen(kPreparationScreen);
            } else {
                FollowClientEdge(before);
            }
        });
    });
}

void CMainFrame::FollowClientEdge(const LayoutRect& before)
{
    if (layout()) layout()->activate();
    if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    const LayoutRect after = LayoutInput().client;
    const int shift = after.Right() - before.Right();
    if (shift == 0) return;
    // On a screen of the user's own, the floating bars that stood against the client area's right edge stay there.
    const bool wasPlacing = placing_;
    placing_ = true;
    for (int i = 0; i < kDockingCount; ++i) {
        const auto outer = FloatingOuter(Docking(i));
        if (outer && outer->left() + outer->width() == before.Right())
            DockingBar(Docking(i))->PlaceFloating(outer->translated(shift, 0), true);
    }
    placing_ = wasPlacing;
}

void CMainFrame::ArrangeDocuments(ProgramArrangement how)
{
    // The windows arranged are the program windows that show (the 3D window is hidden by the program screen), in
    // their room; the cascade keeps their stacking, the one in front last, on the lowest step.
    QList<QMdiSubWindow*> windows;
    const auto order = how == ProgramArrangement::Cascade ? QMdiArea::StackingOrder : QMdiArea::CreationOrder;
    for (QMdiSubWindow* w : client_->subWindowList(order))
        if (w->isVisible() && !w->isMinimized()) windows.append(w);
    arranged_ = how;
    if (windows.isEmpty()) return;
    const QRect area = ProgramScreenRoom();
    const LayoutRect room{area.x(), area.y(), area.width(), area.height()};
    const int n = static_cast<int>(windows.size());
    const std::vector<LayoutRect> places = how == ProgramArrangement::Cascade
                                               ? CascadePlaces(room, n, TitleStep(windows.front()), kCascadeLeast)
                                               : TilePlaces(room, n, how == ProgramArrangement::TileVertically, kTileLeast);
    for (int i = 0; i < n && i < static_cast<int>(places.size()); ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(ToQRect(places[static_cast<std::size_t>(i)]));
    }
}

void CMainFrame::BuildLayoutCommands()
{
    auto always = [](CommandUi&) {};
    frameTarget_.On(cmd::PreparationScreen, [this] { SetScreen(kPreparationScreen); }, always);
    frameTarget_.On(cmd::RunEditScreen, [this] { SetScreen(kRunAndEditScreen); }, always);
    frameTarget_.On(cmd::RunScreen, [this] { SetScreen(kRunScreen); }, always);
    frameTarget_.On(cmd::GraphicScreen, [this] { SetScreen(kGraphicScreen); }, always);
    // The program screen: the windows arranged (their moves are the layout's, not the user's).
    auto programScreen = [this](const std::function<void()>& arrange) {
        return [this, arrange] {
            SetScreen(kProgramScreen);
            const bool wasPlacing = placing_;
            placing_ = true;
            arrange();
            frameClient_->ArrangeIcons();
            placing_ = wasPlacing;
        };
    };
    frameTarget_.On(cmd::TileHorizontally,
                    programScreen([this] { ArrangeDocuments(ProgramArrangement::TileHorizontally); }), always);
    frameTarget_.On(cmd::TileVertically,
                    programScreen([this] { ArrangeDocuments(ProgramArrangement::TileVertically); }), always);
    frameTarget_.On(cmd::Cascade, programScreen([this] { ArrangeDocuments(ProgramArrangement::Cascade); }), always);
}

void CMainFrame::ShowAfterStart()
{
    // Beside learning material: the Run And Edit screen with the program the command line named.
    if (app_.CommandLine().learningLayout) {
        if (layout()) layout()->activate();
        SetScreen(app_.CommandLine().loadFile ? kRunAndEditScreen : kPreparationScreen);
    }
    SetStaysOnTop(this, app_.CommandLine().alwaysOnTop);
    show();
    // The program and 3D windows stand where and as they were left, stacked as they were (the one in front active);
    // the verification bar kept from the last run stands where it was left too (the user's place stays there later
    // on, the program's own follows the other bars).
    RestoreStacking();
    SettleFloatingBars(100);
    NoteLatheVerifyOwner();
}

void CMainFrame::SettleFloatingBars(int triesLeft)
{
    settling_ = true;
    // A kept main window fitted to the screen it starts on, by its frame once drawn.
    FitMainWindowOnScreen();
    // A first start's main window: its frame takes the work area once the window manager has drawn it.
    const QMargins mainFrame = WindowFrameMargins(*this);
    // It counts as in place once it has stood there over a few looks: a move of the window system's still under way
    // (the place it had before it was framed, given again by a late configuration) would otherwise stay.
    if (firstFrame_.isValid() && !mainFrame.isNull()) {
        if (WindowFrameRect(*this) != firstFrame_) {
            firstFrameSeen_ = 0;
            PlaceWindowFrame(this, firstFrame_, mainFrame);
        } else if (++firstFrameSeen_ >= 5) {
            firstFrame_ = QRect();
        }
    }
    // A kept place whose title bar stands off the screen (as an older version could keep it after Always on Top)
    // comes onto it: the user could not take the window by its title bar otherwise.
    if (!firstFrame_.isValid() && !mainFrame.isNull()) KeepTitleBarOnScreen(this, mainFrame);
    bool waiting = firstFrame_.isValid() || mainFrame.isNull();
    for (CDockFloat* bar : docking_) {
        CFloatFrame* floating = bar ? bar->FloatingFrame() : nullptr;
        if (!floating || !floating->isVisible()) continue;
        if (floating->Framed() && floating->PlacementPending()) floating->Settle();
        if (!floating->Framed() || floating->PlacementPending()) waiting = true;
    }
    // Only a layout worked out in this run is worked out again (a restored one stands as it was kept): for the client
    // area and the floating frames' frame as the window manager leaves them (a first start's main window is framed
    // after its layout was worked out), and the windows are watched on.
    if (screenType_ >= kPreparationScreen && screenType_ <= kRunScreen && laidClient_.width > 0 &&
        (LayoutInput().client != laidClient_ || CFloatFrame::ExpectedFrame(this) != laidFrame_)) {
        SetScreen(screenType_);
        waiting = true;
    }
    if (FollowMendedBars()) waiting = true;
    // Without a window manager nothing is ever framed: the windows stand as they are.
    if (waiting && triesLeft > 0 && WindowManagerRuns()) {
        QTimer::singleShot(100, this, [this, triesLeft] { SettleFloatingBars(triesLeft - 1); });
        return;
    }
    firstFrame_ = QRect();
    settling_ = false;
    mended_.clear();
    FitProgramWindowsInClient();
    // Framed and in place, the floating bars are stacked as they were left.
    RaiseFloatingBars();
}
