/*
 * Moves the docking layout between the numbered sections of a settings file and a DockState, and
 * repairs it on the way. Reading treats the file as unreliable: counts are clamped, and ids out of
 * range or repeated are dropped. Cleaning works on the state in memory, while the check works on
 * the file's own lists. Writing and checking collect their changes in a batch; WriteDockState
 * leaves applying it to the caller, CheckDockState applies its own. The window entry at the end is
 * a separate format with its own pair of functions.
 */
#include "shell/state/DockState.h"

#include <algorithm>
#include <set>

#include "platform/NumberText.h"
#include "platform/Profile.h"

namespace {

std::string Section(std::string_view prefix, std::string_view tail)
{
    return std::string(prefix) + std::string(tail);
}

std::string BarSection(std::string_view prefix, int n)
{
    // "TBMain" and 0 give "TBMain-Bar0".
    return std::string(prefix) + "-Bar" + std::to_string(n);
}

std::string EntryKey(int i)
{
    return "Bar#" + std::to_string(i);
}

// A count from the file held to 0..limit.
int Count(const plat::Profile& file, const std::string& section, std::string_view key, int limit)
{
    return std::clamp(file.GetInt(section, key, 0), 0, limit);
}

}  // namespace

bool IsDockBarId(int id)
{
    // Relies on the four edge ids being consecutive, 59419 to 59422.
    return id >= kDockBarTop && id <= kDockBarBottom;
}

const ControlBarState* DockState::Bar(int id) const
{
    // The pointer returned points into the vector, so adding or removing bars makes it invalid.
    for (const ControlBarState& bar : bars)
        if (bar.id == id) return &bar;
    return nullptr;
}

const DockBarState* DockState::DockBar(int id) const
{
    for (const DockBarState& bar : dockBars)
        if (bar.id == id) return &bar;
    return nullptr;
}

DockState ReadDockState(const plat::Profile& file, std::string_view prefix)
{
    DockState state;
    const std::string summary = Section(prefix, "-Summary");
    const int sections = Count(file, summary, "Bars", kMaxDockSections);
    // Returns before the screen size is read, so a state without sections equals a default one.
    if (sections == 0) return state;
    state.screenWidth = file.GetInt(summary, "ScreenCX", 0);
    state.screenHeight = file.GetInt(summary, "ScreenCY", 0);
    for (int n = 0; n < sections; ++n) {
        const std::string section = BarSection(prefix, n);
        const int id = file.GetInt(section, "BarID", 0);
        // Ids must fit in 16 bits, because bit 0x10000 of an entry marks a place holder.
        if (id <= 0 || id > 0xFFFF) continue;
        if (IsDockBarId(id)) {
            if (state.DockBar(id)) continue;  // the first section of an edge holds
            DockBarState dock{id, {}};
            const int entries = Count(file, section, "Bars", kMaxDockEntries);
            for (int i = 0; i < entries; ++i) {
                const long value = file.GetLong(section, EntryKey(i), 0);
                // 0x1FFFF is the largest id, 0xFFFF, with the place holder bit added. A value
                // outside the range becomes 0, a row end, so the entries after it keep their
                // positions.
                dock.entries.push_back(value > 0 && value <= 0x1FFFF ? static_cast<std::uint32_t>(value) : 0u);
            }
            state.dockBars.push_back(std::move(dock));
        } else {
            // As with the edges, the first section of a bar holds and later ones are skipped.
            if (state.Bar(id)) continue;
            ControlBarState bar;
            bar.id = id;
            bar.visible = file.GetInt(section, "Visible", 1) != 0;
            bar.x = file.GetInt(section, "XPos", 0);
            bar.y = file.GetInt(section, "YPos", 0);
            bar.width = std::max(0, file.GetInt(section, "Width", 0));
            bar.height = std::max(0, file.GetInt(section, "Height", 0));
            state.bars.push_back(bar);
        }
    }
    return state;
}

void CleanDockState(DockState& state)
{
    // 1. A place holder stays only in its bar's own last dock bar: the one the bar sits in, or else the
    //    last one that holds a place for it.
    std::set<std::uint32_t> placeheld;
    // The ids are gathered into a set of their own first, since the loop below erases entries from
    // the lists being searched here.
    for (const DockBarState& dock : state.dockBars)
        for (std::uint32_t e : dock.entries)
            if (e & kPlaceholderBit) placeheld.insert(e & 0xFFFF);
    for (std::uint32_t bar : placeheld) {
        const DockBarState* home = nullptr;
        // There is no break, so the last dock bar listing the bar wins. With the bar itself in the
        // top one and its place holder in the left one, home is the top one and the left one's
        // place holder goes.
        for (const DockBarState& dock : state.dockBars)
            if (std::find(dock.entries.begin(), dock.entries.end(), bar) != dock.entries.end()) home = &dock;
        if (!home)
            for (const DockBarState& dock : state.dockBars)
                if (std::find(dock.entries.begin(), dock.entries.end(), bar | kPlaceholderBit) != dock.entries.end())
                    home = &dock;
        for (DockBarState& dock : state.dockBars) {
            if (&dock == home) continue;
            // Changes the entries but not dockBars itself, so home stays a valid pointer
            // throughout.
            std::erase(dock.entries, bar | kPlaceholderBit);
        }
    }
    for (DockBarState& dock : state.dockBars) {
        // 2. A bar listed twice keeps its first entry.
        std::set<std::uint32_t> seen;
        // Whole values are compared: a bar 7 and its place holder 7 + 0x10000 = 65543 count as
        // different entries. The list 7, 0, 7, 9 becomes 7, 0, 0, 9.
        for (std::uint32_t& e : dock.entries) {
            if (e == 0) continue;
            if (!seen.insert(e).second) e = 0;
        }
        // 3. One 0 ends the list.
        while (!dock.entries.empty() && dock.entries.back() == 0) dock.entries.pop_back();
        // The loop above has removed all trailing zeros: 7, 0, 0 is cut to 7 and becomes 7, 0
        // here, while a list of zeros alone stays empty.
        if (!dock.entries.empty()) dock.entries.push_back(0);
    }
}

void WriteDockState(plat::ProfileBatch& batch, const plat::Profile& file, std::string_view prefix,
                    const DockState& state)
{
    const std::string summary = Section(prefix, "-Summary");
    // The old count has to come from the file, as the state doesn't know how many sections were
    // stored before.
    const int before = Count(file, summary, "Bars", kMaxDockSections);
    int n = 0;
    for (const DockBarState& dock : state.dockBars) {
        const std::string section = BarSection(prefix, n++);
        // Deleted before it is filled, because number n may have described a control bar or a
        // longer list whose keys would otherwise stay beside the new ones.
        batch.DeleteSection(section);
        batch.WriteInt(section, "BarID", dock.id);
        batch.WriteInt(section, "Bars", static_cast<long long>(dock.entries.size()));
        for (std::size_t i = 0; i < dock.entries.size(); ++i)
            batch.WriteInt(section, EntryKey(static_cast<int>(i)), dock.entries[i]);
    }
    // The numbering runs on from the dock bars: with 4 of them the first control bar gets section
    // 4.
    for (const ControlBarState& bar : state.bars) {
        const std::string section = BarSection(prefix, n++);
        batch.DeleteSection(section);
        batch.WriteInt(section, "BarID", bar.id);
        batch.WriteInt(section, "Visible", bar.visible ? 1 : 0);
        batch.WriteInt(section, "XPos", bar.x);
        batch.WriteInt(section, "YPos", bar.y);
        batch.WriteInt(section, "Width", bar.width);
        batch.WriteInt(section, "Height", bar.height);
    }
    // With 9 sections in the file and 6 written now, sections 6, 7 and 8 are deleted.
    for (int stale = n; stale < before; ++stale) batch.DeleteSection(BarSection(prefix, stale));
    batch.WriteInt(summary, "Bars", n);
    batch.WriteInt(summary, "ScreenCX", state.screenWidth);
    batch.WriteInt(summary, "ScreenCY", state.screenHeight);
}

bool CheckDockState(plat::Profile& file, std::string_view prefix)
{
    const int sections = Count(file, Section(prefix, "-Summary"), "Bars", kMaxDockSections);
    plat::ProfileBatch batch;
    for (int n = 0; n < sections; ++n) {
        const std::string section = BarSection(prefix, n);
        // A control bar's section has no "Bars" key, so its count is 0 and the loop passes it by.
        const int entries = Count(file, section, "Bars", kMaxDockEntries);
        std::set<long> seen;
        for (int i = 0; i < entries; ++i) {
            const long id = file.GetLong(section, EntryKey(i), 0);
            if (id == 0) continue;  // row ends repeat by nature
            if (seen.insert(id).second) continue;
            // Everything from the repeat on goes, not the repeat alone. For 7, 0, 9, 7, 8 the
            // repeat is at i = 3: "Bar#3" and "Bar#4" are deleted and "Bars" becomes 3, the number
            // of entries before it.
            for (int j = i; j < entries; ++j) batch.DeleteKey(section, EntryKey(j));
            batch.WriteInt(section, "Bars", i);
            break;
        }
    }
    // Without a repeat the file is not touched. Otherwise the result is that of the write, so a
    // cut that could not be applied also gives false.
    if (batch.Empty()) return false;
    return file.Apply(batch);
}

std::string FloatWindowEntry::Format() const
{
    std::string out;
    // Parse() takes the values back by position, so both orders must change together.
    const int values[11] = {child[0], child[1], child[2], child[3], dockBar,
                            floating[0], floating[1], floating[2], floating[3], docked ? 1 : 0, visible ? 1 : 0};
    for (int i = 0; i < 11; ++i) out += (i ? "," : "") + plat::FormatInteger(values[i]);
    return out;
}

std::optional<FloatWindowEntry> FloatWindowEntry::Parse(std::string_view text)
{
    int values[11] = {};
    std::size_t at = 0;
    for (int i = 0; i < 11; ++i) {
        if (i > 0) {
            while (at < text.size() && text[at] == ' ') ++at;
            // Blanks before a comma are allowed; a text that ends early or has another separator
            // gives nothing at all, not a partly filled entry.
            if (at >= text.size() || text[at] != ',') return std::nullopt;
            ++at;
        }
        std::size_t used = 0;
        const auto value = plat::ScanInteger(text.substr(at), 10, &used);
        if (!value) return std::nullopt;
        // Clamped while still a long long, so a huge number cannot wrap when narrowed to int.
        values[i] = static_cast<int>(std::clamp<long long>(*value, -1000000, 1000000));
        at += used;
    }
    FloatWindowEntry entry;
    entry.child = {values[0], values[1], values[2], values[3]};
    entry.dockBar = values[4];
    entry.floating = {values[5], values[6], values[7], values[8]};
    // A flag is on for any value but 0, not just for the 1 that Format() writes.
    entry.docked = values[9] != 0;
    entry.visible = values[10] != 0;
    return entry;
}
