// The docking windows where the layouts keep them. The mills' position window stands docked at the right, where the
// first start puts it and no layout moves it: floating, it stands over the operator panel's title (and, stacked as
// kept, under the panel at the next start, its readouts hidden). The other bars, and the lathes' position window,
// float where the layouts put them: docked, a bar is cut to its dock's width, the operator panel's Cycle Start, Feed
// Hold and STOP under the windows beside it. A kept window state is read from a file: where it has a bar elsewhere
// (an older version's "Dockable" left one so, and a malformed entry docks one at the top), the start mends it.
#include <QLayout>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/AppProfile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/docking/CDockFloat.h"
#include "shell/state/DockState.h"
#include "shell/state/ScreenLayout.h"

namespace {

std::optional<QRect> PlaceOf(const std::vector<std::pair<CMainFrame::Docking, QRect>>& planned,
                             CMainFrame::Docking which)
{
    const auto it = std::find_if(planned.begin(), planned.end(), [which](const auto& p) { return p.first == which; });
    if (it == planned.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void CMainFrame::KeepPositionDocked()
{
    if (app_.Build().lathe) return;
    CDockFloat* position = DockingBar(Docking::Position);
    if (!position || position->IsDocked()) return;
    position->Dock(!position->IsBarVisible());
    position->DockAt(kDockBarRight);
    // At its own width, as the first start docks it (not the floating frame's): the floating bars beside it were laid
    // out for that.
    resizeDocks({position}, {position->sizeHint().width()}, Qt::Horizontal);
}

void CMainFrame::MendKeptBars()
{
    KeepPositionDocked();
    const bool lathe = app_.Build().lathe;
    // The bars kept docked leave their docks first: the room they leave is the client area's, which the places are
    // worked out from.
    mended_.clear();
    for (int i = 0; i < kDockingCount; ++i) {
        const auto which = static_cast<Docking>(i);
        CDockFloat* bar = DockingBar(which);
        if (!bar || !bar->IsDocked() || (!lathe && which == Docking::Position)) continue;
        mended_.emplace_back(which, bar->IsBarVisible());
        bar->Float(true);
    }
    if (mended_.empty()) return;
    // The screen the program left with, or where that is not a layout of bars (a program screen, the Graphic screen, a
    // screen of the user's own) the Preparation screen.
    const int last = app_.Profile() ? app_.Profile()->GetProfileInt("Settings", "LastScreenPos", kCustomScreen)
                                    : kCustomScreen;
    mendedType_ = last >= kPreparationScreen && last <= kRunScreen ? last : kPreparationScreen;
    PlaceMendedBars();
}

void CMainFrame::PlaceMendedBars()
{
    if (layout()) layout()->activate();
    if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    mendedClient_ = LayoutInput().client;
    mendedSeen_ = 0;
    // A bar the screen does not place takes the Preparation screen's place, shown or hidden as kept.
    const auto planned = PlannedBars(mendedType_);
    const auto preparation = PlannedBars(kPreparationScreen);
    const bool wasPlacing = placing_;
    placing_ = true;
    bool verify = false;
    for (const auto& [which, shown] : mended_) {
        CDockFloat* bar = DockingBar(which);
        if (!bar) continue;
        std::optional<QRect> place = PlaceOf(planned, which);
        if (!place) place = PlaceOf(preparation, which);
        if (place) {
            bar->PlaceFloating(*place, shown);
            continue;
        }
        // The lathes' verification window, which no layout places: the program's own place beside the others.
        bar->ShowBar(shown);
        bar->SetPlacedByUser(false);
        verify = verify || which == Docking::Verify;
    }
    placing_ = wasPlacing;
    if (verify) KeepLatheVerifyClear();
}

bool CMainFrame::FollowMendedBars()
{
    if (mended_.empty()) return false;
    // Placed again each time the client area has moved, until it has stood still over a few looks.
    if (LayoutInput().client != mendedClient_)
        PlaceMendedBars();
    else
        ++mendedSeen_;
    return mendedSeen_ < 3;
}
