// The main window's state kept between runs in the program INI: the main window's placement
// ("WindowSettings"), each docking window's "FloatWindow" entry, the docking state of the bars
// ("TBMain-..."), the documents open at exit ("NCDOC<n>"), and on a first start the built-in default
// ("Default" 244, written out as "DefIni.ini" and read from there) with the Preparation screen.
#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <map>

#include "core/base/AppProfile.h"
#include "platform/Profile.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellUtilities.h"
#include "shell/base/WindowFrame.h"
#include "shell/base/WindowPlacement.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorSettings.h"

namespace {

constexpr const char* kDockPrefix = "TBMain";
constexpr const char* kFloatNames[CMainFrame::kDockingCount] = {"PositionMain", "JogMain", "VerifyMain", "PanelMain",
                                                                "InfoMain"};

Qt::DockWidgetArea DockArea(int dockBar)
{
    switch (dockBar) {
    case kDockBarTop: return Qt::TopDockWidgetArea;
    case kDockBarLeft: return Qt::LeftDockWidgetArea;
    case kDockBarBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::RightDockWidgetArea;
    }
}

Qt::ToolBarArea ToolArea(int dockBar)
{
    switch (dockBar) {
    case kDockBarTop: return Qt::TopToolBarArea;
    case kDockBarLeft: return Qt::LeftToolBarArea;
    case kDockBarBottom: return Qt::BottomToolBarArea;
    default: return Qt::RightToolBarArea;
    }
}

int DockBarOfToolArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return kDockBarTop;
    case Qt::LeftToolBarArea: return kDockBarLeft;
    case Qt::RightToolBarArea: return kDockBarRight;
    case Qt::BottomToolBarArea: return kDockBarBottom;
    default: return 0;
    }
}

int BarIdOf(const QWidget* widget)
{
    bool ok = false;
    const int id = widget->objectName().toInt(&ok);
    return ok ? id : 0;
}

// The programs a start opened again, kept aside until the exit keeps the programs open then.
constexpr const char* kReopenedFormat = "ReopenedDoc%d";

void ClearReopenedSections(const plat::Profile& file, plat::ProfileBatch& batch)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string section = NumberedName(kReopenedFormat, n);
        if (!file.HasKey(section, "WindowPos") && !file.HasKey(section, "FilePath")) break;
        batch.DeleteSection(section);
    }
}

void ClearDocumentSections(AppProfile& profile)
{
    plat::Profile file = profile.ProgramProfile();
    plat::ProfileBatch batch;
    for (int n = 0; n < 1000; ++n) {
        const std::string section = NumberedName("NCDOC%d", n);
        if (!file.HasKey(section, "WindowPos") && !file.HasKey(section, "FilePath")) break;
        batch.DeleteSection(section);
    }
    ClearReopenedSections(file, batch);
    if (!batch.Empty()) file.Apply(batch);
}

}  // namespace

void CMainFrame::SerializeWindowState(bool save)
{
    AppProfile* profile = app_.Profile();
    if (!profile) return;
    if (!save) app_.SetAppFlags(kAppLayoutRestored);
    // A state kept from a last run (a first start lays out its own).
    const bool kept = !save && profile->ProgramProfile().GetInt("WindowSettings", "WindowStateVersion", 0) == 1;
    // A minimised window keeps its normal place: the state is saved all the same.
    SerializeLayout(save);
    // Every window of the frame, then the logo window, keeps what it wants of its state. The program and 3D windows go
    // first, from the back to the front: the programs open at exit are kept in their stacking ("NCDOC0" at the back),
    // and the 3D window's place among them with them, so that the next start stacks them as they were left.
    if (save) ClearDocumentSections(*profile);
    int documents = 0;
    int behindCell = -1;
    QList<QWidget*> windows;
    for (QMdiSubWindow* window : client_->subWindowList(QMdiArea::StackingOrder)) windows.append(window);
    for (QWidget* window : findChildren<QWidget*>())
        if (window != logo_ && !windows.contains(window)) windows.append(window);
    for (QWidget* window : windows) {
        if (window == graphicFrame_) behindCell = documents;
        WindowSettingsEvent event(save, profile, &documents);
        QCoreApplication::sendEvent(window, &event);
    }
    if (save && graphicFrame_) profile->WriteProfileInt("WindowSettings", "GraphicWindowOrder", behindCell);
    WindowSettingsEvent logo(save, profile, &documents);
    QCoreApplication::sendEvent(logo_, &logo);
    // The kept state is the file's: a bar it has docked where the layouts float it (or the mills' position window
    // floating) is put where the layouts put it, beside the windows now back at their places.
    if (kept) MendKeptBars();
    // On another screen than the one it was kept on, the screen the program left with is laid out for this one.
    if (kept) LayOutForStartScreen();
    LoadSaveEditorSettings(*profile, save);
}

void CMainFrame::SerializeLayout(bool save)
{
    AppProfile* profile = app_.Profile();
    if (!profile) return;
    if (save) {
        profile->WriteProfilePlacement(PlacementOf(this), "WindowSettings", "MainWindowPos");
        plat::Profile file = profile->ProgramProfile();
        plat::ProfileBatch batch;
        for (int i = 0; i < kDockingCount; ++i)
            if (CDockFloat* bar = docking_[static_cast<std::size_t>(i)])
                batch.WriteString("FloatWindow", kFloatNames[i], bar->Position().Format());
        batch.WriteString("WindowSettings", "FloatWindowOrder", FloatingOrderText());
        file.Apply(batch);
        SaveDockState();
        profile->WriteProfileInt("WindowSettings", "WindowStateVersion", 1);
        return;
    }
    const plat::Profile programIni = profile->ProgramProfile();
    if (programIni.GetInt("WindowSettings", "WindowStateVersion", 0) == 1) {
        RestoreLayoutFrom(programIni, false);
        return;
    }
    // A first start: the default state, with the main window over the screen's work area (beside
    // learning material, from "Defaults"/"eLearningPos").
    const std::filesystem::path defaults = app_.DataFolder() / "DefIni.ini";
    if (WriteResourceToFile(244, "Default", defaults)) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
        const int x0 = app_.CommandLine().learningLayout ? profile->GetUiInt("Defaults", "eLearningPos", 230) : 0;
        WindowPlacement first;
        first.showCommand = kShowNormal;
        first.minX = first.minY = first.maxX = first.maxY = -1;
        first.left = area.left() + x0;
        first.top = area.top();
        first.right = area.left() + area.width();
        first.bottom = area.top() + area.height();
        plat::Profile file(defaults);
        WriteProfilePlacement(file, first, "WindowSettings", "MainWindowPos");
        RestoreLayoutFrom(file, true);
    }
    std::error_code error;
    std::filesystem::remove(defaults, error);
    plat::Profile::Forget(defaults);
    if (layout()) layout()->activate();
    SetScreen(kPreparationScreen);
}

void CMainFrame::RestoreLayoutFrom(const plat::Profile& source, bool firstStart)
{
    AppProfile& profile = *app_.Profile();
    WindowPlacement placement;
    if (!firstStart)
        NoteStartScreen(source.GetInt(std::string(kDockPrefix) + "-Summary", "ScreenCX", 0),
                        source.GetInt(std::string(kDockPrefix) + "-Summary", "ScreenCY", 0));
    if (GetProfilePlacement(source, placement, "WindowSettings", "MainWindowPos")) {
        // A first start's place is the frame's (the work area); a kept one is the window's own, as it was saved.
        if (firstStart && placement.right > placement.left && placement.bottom > placement.top) {
            firstFrameSeen_ = 0;
            firstFrame_ = QRect(placement.left, placement.top, placement.right - placement.left,
                                placement.bottom - placement.top);
            PlaceWindowFrame(this, firstFrame_, WindowFrameMargins(*this));
            showNormal();
        } else {
            FitKeptPlacement(placement);
            ApplyPlacement(this, placement);
        }
    }
    // The documents open at the last exit, on the first restore of the run (not beside learning material).
    if (firstRestore_ && !firstStart && !app_.CommandLine().learningLayout) ReopenDocuments(profile);
    firstRestore_ = false;
    if (source.GetInt(std::string(kDockPrefix) + "-Summary", "Bars", 0) != 0) {
        // The floating bars show from the back to the front, as they were stacked at exit (put in that order again
        // once the window manager has framed them, SettleFloatingBars).
        floatOrder_ = FloatingOrder(source.GetString("WindowSettings", "FloatWindowOrder", ""));
        std::vector<Docking> applied;
        for (int i = 0; i < kDockingCount; ++i)
            if (std::find(floatOrder_.begin(), floatOrder_.end(), Docking(i)) == floatOrder_.end())
                applied.push_back(Docking(i));
        applied.insert(applied.end(), floatOrder_.begin(), floatOrder_.end());
        for (Docking which : applied)
            if (CDockFloat* bar = DockingBar(which))
                bar->ApplyPosition(
                    FitKeptBar(FloatWindowEntry::Parse(source.GetString("FloatWindow", kFloatNames[int(which)], ""))));
        plat::Profile cleaned(source.Path());
        CheckDockState(cleaned, kDockPrefix);
        LoadDockState(cleaned);
    }
    // A one-shot request to show the tool-changer bar at this start (the changer was just switched on). The screen
    // is laid out again beside it (KeepScreenBesideBar); a screen of the user's own, made without the bar, would leave
    // the floating windows over it: the Preparation screen takes its place.
    if (profile.GetProfileInt("Settings", "ShowATC", 0) != 0) {
        profile.WriteProfileInt("Settings", "ShowATC", 0);
        barSwitchedOn_ = atcBar_ != nullptr;
        const int last = profile.GetProfileInt("Settings", "LastScreenPos", kCustomScreen);
        if (atcBar_ && (last < kPreparationScreen || last > kRunScreen))
            profile.WriteProfileInt("Settings", "LastScreenPos", kPreparationScreen);
        if (atcBar_) atcBar_->show();
    }
    if (atcBar_ && changerOn && !changerOn()) atcBar_->hide();
    repaint();
}

std::string CMainFrame::FloatingOrderText() const
{
    std::vector<QWidget*> shown;
    for (CDockFloat* bar : docking_)
        if (CFloatFrame* floating = bar ? bar->FloatingFrame() : nullptr;
            floating && !bar->IsDocked() && floating->isVisible())
            shown.push_back(floating);
    std::string text;
    for (QWidget* window : StackedBackToFront(shown))
        for (int i = 0; i < kDockingCount; ++i)
            if (CDockFloat* bar = docking_[static_cast<std::size_t>(i)]; bar && bar->FloatingFrame() == window)
                text += (text.empty() ? "" : ",") + std::string(kFloatNames[i]);
    return text;
}

std::vector<CMainFrame::Docking> CMainFrame::FloatingOrder(const std::string& text)
{
    std::vector<Docking> order;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        for (int i = 0; i < kDockingCount; ++i)
            if (name == kFloatNames[i] && std::find(order.begin(), order.end(), Docking(i)) == order.end())
                order.push_back(Docking(i));
        start = end + 1;
    }
    return order;
}

void CMainFrame::RaiseFloatingBars()
{
    for (Docking which : floatOrder_)
        if (FloatingOuter(which)) DockingBar(which)->FloatingFrame()->raise();
    floatOrder_.clear();
}

void CMainFrame::RestoreStacking()
{
    // The programs opened again stand in front of the 3D window (made first) in the order they were kept; the 3D window
    // goes in front of those kept behind it. A program the command line named comes in front of them all. The window in
    // front is the active one, as it was at exit.
    AppProfile* profile = app_.Profile();
    const int behindCell = profile ? profile->GetProfileInt("WindowSettings", "GraphicWindowOrder", -1) : -1;
    if (graphicFrame_ && behindCell >= 0 && !reopened_.empty()) {
        graphicFrame_->raise();
        for (const auto& [n, frame] : reopened_)
            if (frame && n >= behindCell) frame->raise();
        const auto reopened = [this](const CMDIOwnerDrawChildWnd* document) {
            return std::any_of(reopened_.begin(), reopened_.end(),
                               [document](const auto& kept) { return kept.second == document; });
        };
        for (CMDIOwnerDrawChildWnd* document : DocumentFrames())
            if (!reopened(document)) document->raise();
    }
    reopened_.clear();
    ActivateFrontWindow();
}

void CMainFrame::ActivateFrontWindow()
{
    const QList<QMdiSubWindow*> stack = client_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized()) {
            BringForward(*it);
            return;
        }
}

void CMainFrame::ReopenDocuments(AppProfile& profile)
{
    plat::Profile file = profile.ProgramProfile();
    reopened_.clear();
    // The entries are emptied before their programs open: an entry that fails the start is not tried at every start.
    // The programs opened are kept aside ("ReopenedDoc<n>") until the exit writes the programs open then: a run that
    // ends without its exit (a crash, the machine switched off) leaves the entries empty, and the next start opens the
    // programs kept aside instead.
    const bool afterCrash = file.GetString("NCDOC0", "WindowPos", "").empty();
    const char* const from = afterCrash ? kReopenedFormat : "NCDOC%d";
    struct Entry {
        int n;
        WindowPlacement placement;
        std::string text;
        std::filesystem::path path;
    };
    std::vector<Entry> entries;
    plat::ProfileBatch clear;
    for (int n = 0; n < 1000; ++n) {
        const std::string section = NumberedName(from, n);
        Entry entry{n, {}, file.GetString(section, "WindowPos", ""), file.GetString(section, "FilePath", "")};
        if (!GetProfilePlacement(file, entry.placement, section, "WindowPos")) break;
        entries.push_back(std::move(entry));
        if (!afterCrash) clear.WriteString(section, "WindowPos", "").WriteString(section, "FilePath", "");
    }
    ClearReopenedSections(file, clear);
    if (!clear.Empty()) file.Apply(clear);
    plat::ProfileBatch aside;
    int kept = 0;
    for (const Entry& entry : entries) {
        std::error_code error;
        if (entry.path.empty() || !std::filesystem::is_regular_file(entry.path, error)) continue;
        // At its place kept; stacked as kept once every window has its place back (ShowAfterStart).
        if (CMDIOwnerDrawChildWnd* frame = OpenDocumentFile(entry.path)) {
            ApplyChildPlacement(frame, entry.placement);
            reopened_.emplace_back(entry.n, frame);
            const std::string section = NumberedName(kReopenedFormat, kept++);
            aside.WriteString(section, "FilePath", entry.path.string()).WriteString(section, "WindowPos", entry.text);
        }
    }
    if (!aside.Empty()) file.Apply(aside);
}

void CMainFrame::SaveDockState()
{
    AppProfile* profile = app_.Profile();
    if (!profile) return;
    DockState state;
    if (const QScreen* s = screen()) {
        state.screenWidth = s->geometry().width();
        state.screenHeight = s->geometry().height();
    }
    // Each edge's bars in order: the tool bars row by row (a 0 ends a row), then the docking windows
    // there, one to a row; a floating docking window holds its place where it goes back to.
    struct Placed {
        int row, along;
        std::uint32_t entry;
        bool toolBar;
    };
    std::map<int, std::vector<Placed>> edges;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        const int id = BarIdOf(bar);
        const int edge = DockBarOfToolArea(toolBarArea(bar));
        if (!id || !edge) continue;
        const bool horizontal = edge == kDockBarTop || edge == kDockBarBottom;
        edges[edge].push_back({horizontal ? bar->y() : bar->x(), horizontal ? bar->x() : bar->y(),
                               static_cast<std::uint32_t>(id), true});
        state.bars.push_back({id, !bar->isHidden(), bar->x(), bar->y(), bar->width(), bar->height()});
    }
    for (CDockFloat* bar : docking_) {
        if (!bar) continue;
        const int edge = bar->DockBarId();
        if (!edge) continue;
        const bool horizontal = edge == kDockBarTop || edge == kDockBarBottom;
        const std::uint32_t entry = static_cast<std::uint32_t>(bar->BarId()) | (bar->IsDocked() ? 0 : kPlaceholderBit);
        edges[edge].push_back({1 << 20, horizontal ? bar->x() : bar->y(), entry, false});
        if (bar->IsDocked())
            state.bars.push_back({bar->BarId(), bar->IsBarVisible(), bar->x(), bar->y(), bar->width(), bar->height()});
    }
    for (auto& [edge, placed] : edges) {
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.toolBar != b.toolBar ? a.toolBar : a.row != b.row ? a.row < b.row : a.along < b.along;
        });
        DockBarState dock{edge, {}};
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (i > 0 && (placed[i].toolBar != placed[i - 1].toolBar || placed[i].row != placed[i - 1].row ||
                          !placed[i].toolBar))
                dock.entries.push_back(0);
            dock.entries.push_back(placed[i].entry);
        }
        state.dockBars.push_back(std::move(dock));
    }
    CleanDockState(state);
    plat::Profile file = profile->ProgramProfile();
    plat::ProfileBatch batch;
    WriteDockState(batch, file, kDockPrefix, state);
    file.Apply(batch);
}

void CMainFrame::LoadDockState(const plat::Profile& source)
{
    const DockState state = ReadDockState(source, kDockPrefix);
    std::map<int, QToolBar*> toolBars;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (const int id = BarIdOf(bar)) toolBars[id] = bar;
    // The tool bars the state places leave their rows first.
    std::map<int, bool> shown;
    for (const DockBarState& dock : state.dockBars)
        for (std::uint32_t entry : dock.entries)
            if (auto it = toolBars.find(static_cast<int>(entry)); it != toolBars.end() && !shown.count(it->first)) {
                shown[it->first] = !it->second->isHidden();
                if (toolBarBreak(it->second)) removeToolBarBreak(it->second);
                removeToolBar(it->second);
            }
    for (const DockBarState& dock : state.dockBars) {
        if (!IsDockBarId(dock.id)) continue;
        bool rowHasBar = false, areaHasBar = false, pendingBreak = false;
        for (std::uint32_t entry : dock.entries) {
            if (entry == 0) {
                pendingBreak = pendingBreak || rowHasBar;
                rowHasBar = false;
                continue;
            }
            if (entry & kPlaceholderBit) continue;
            const int id = static_cast<int>(entry);
            if (auto it = toolBars.find(id); it != toolBars.end()) {
                if (pendingBreak && areaHasBar) addToolBarBreak(ToolArea(dock.id));
                pendingBreak = false;
                addToolBar(ToolArea(dock.id), it->second);
                it->second->setVisible(shown[id]);
                rowHasBar = areaHasBar = true;
                continue;
            }
            for (CDockFloat* bar : docking_)
                if (bar && bar->BarId() == id && bar->IsDocked()) addDockWidget(DockArea(dock.id), bar);
        }
    }
    for (const ControlBarState& saved : state.bars) {
        if (auto it = toolBars.find(saved.id); it != toolBars.end()) {
            it->second->setVisible(saved.visible);
            continue;
        }
        for (CDockFloat* bar : docking_) {
            if (!bar || bar->BarId() != saved.id || !bar->IsDocked() || saved.width <= 0 || saved.height <= 0) continue;
            resizeDocks({bar}, {saved.width}, Qt::Horizontal);
            resizeDocks({bar}, {saved.height}, Qt::Vertical);
        }
    }
}
