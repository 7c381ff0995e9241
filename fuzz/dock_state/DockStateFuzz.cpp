// Arbitrary bytes as the program INI's docking state: the reader keeps within its limits, cleaning leaves
// every dock bar's list in order (each bar once, a place holder in one dock bar only, one 0 at the end),
// the cleaned state writes and reads back the same, the check of the file leaves no repeated bar in a list,
// and the "FloatWindow" entries that read write back the same.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/Profile.h"
#include "shell/state/DockState.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = (base / "wkav-dock-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    static std::filesystem::path kept;
    kept = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    return kept;
  }();
  return folder;
}

plat::Profile Fresh(const std::filesystem::path& file, std::string_view bytes) {
  plat::Profile::Forget(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return plat::Profile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path input = ScratchFolder() / "INPUT.INI";
  const std::filesystem::path output = ScratchFolder() / "OUTPUT.INI";
  plat::Profile file = Fresh(input, bytes);

  DockState state = ReadDockState(file, "TBMain");
  Check(state.bars.size() + state.dockBars.size() <= static_cast<std::size_t>(kMaxDockSections));
  for (const DockBarState& dock : state.dockBars) {
    Check(IsDockBarId(dock.id));
    Check(dock.entries.size() <= static_cast<std::size_t>(kMaxDockEntries));
    for (std::uint32_t e : dock.entries) Check(e <= 0x1FFFF);
  }
  for (const ControlBarState& bar : state.bars) Check(bar.id > 0 && bar.id <= 0xFFFF && bar.width >= 0 && bar.height >= 0);

  CleanDockState(state);
  std::map<std::uint32_t, int> placeholders;
  for (const DockBarState& dock : state.dockBars) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t e : dock.entries) {
      if (e == 0) continue;
      Check(seen.insert(e).second);
      if (e & kPlaceholderBit) ++placeholders[e];
    }
    Check(dock.entries.empty() || (dock.entries.back() == 0 && (dock.entries.size() < 2 || dock.entries[dock.entries.size() - 2] != 0)));
  }
  for (const auto& [entry, count] : placeholders) Check(count == 1);

  // Written and read back: the same state.
  plat::Profile out = Fresh(output, "");
  plat::ProfileBatch batch;
  WriteDockState(batch, out, "TBMain", state);
  Check(out.Apply(batch));
  DockState again = ReadDockState(out, "TBMain");
  if (state.Empty()) {
    Check(again.Empty());
  } else {
    Check(again == state);
  }

  // The check of the file: afterwards no list repeats a bar.
  CheckDockState(file, "TBMain");
  for (const DockBarState& dock : ReadDockState(file, "TBMain").dockBars) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t e : dock.entries) Check(e == 0 || seen.insert(e).second);
  }

  // "FloatWindow" entries.
  for (const char* key : {"PositionMain", "JogMain", "VerifyMain", "PanelMain", "InfoMain"}) {
    const auto entry = FloatWindowEntry::Parse(file.GetString("FloatWindow", key, ""));
    if (entry) Check(FloatWindowEntry::Parse(entry->Format()) == entry);
  }
  return 0;
}
