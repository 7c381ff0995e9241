// Arbitrary bytes as an INI file: parsing keeps every byte, reads never fail,
// and a write through Profile to a scratch file changes what it should and
// nothing else.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/IniDocument.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path file = [] {
    // Shared memory when there is some: the writes flush to disk every time.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = (base / "wkav-profile-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    static std::filesystem::path folder;
    folder = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return folder / "FUZZ.INI";
  }();
  return file;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const plat::IniDocument doc(bytes);
  Check(doc.Text() == bytes);

  // Every key of every section reads, and its text goes through the number readers.
  const auto sections = doc.SectionNames();
  for (const std::string& section : sections) {
    for (const std::string& key : doc.KeyNames(section)) {
      const auto value = doc.Find(section, key);
      Check(value.has_value());
      plat::ScanInteger(*value, 0);
      plat::ScanInteger(*value, 10);
      plat::ScanDouble(*value);
    }
  }

  // The same bytes as a file, changed through Profile.
  const std::filesystem::path& file = ScratchFile();
  plat::Profile::Forget(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  plat::Profile ini(file);
  const std::string section = sections.empty() ? "Fuzz" : sections.front();
  const auto keys = doc.KeyNames(section);
  const std::string key = keys.empty() ? "Key" : keys.front();
  const std::string before = ini.GetString(section, key, "");
  Check(before == std::string(doc.Find(section, key).value_or("")));
  ini.GetInt(section, key, 0);
  ini.GetLong(section, key, 0);
  ini.GetDouble(section, key, 0);

  const bool written = ini.Apply(plat::ProfileBatch().WriteString(section, key, "fuzz value").WriteInt("Added", "n", 42));
  if (!written) {
    Check(ReadAll(file) == bytes);  // a refused change leaves the file alone
    return 0;
  }
  // The written values read back, from the cache and from the disk, and every
  // other key reads as it did.
  const plat::IniDocument disk(ReadAll(file));
  const bool sameKey = SameName(section, "Added") && SameName(key, "n");
  Check(ini.GetString(section, key, "") == (sameKey ? "42" : "fuzz value"));
  Check(disk.Find(section, key).value_or("") == (sameKey ? "42" : "fuzz value"));
  Check(disk.Find("Added", "n").value_or("") == "42");
  for (const std::string& s : sections) {
    for (const std::string& k : doc.KeyNames(s)) {
      if ((SameName(s, section) && SameName(k, key)) || (SameName(s, "Added") && SameName(k, "n"))) continue;
      Check(disk.Find(s, k) == doc.Find(s, k));
    }
  }
  return 0;
}
