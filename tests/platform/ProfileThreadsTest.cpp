#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/IniDocument.h"
#include "platform/Profile.h"
#include "ProfileTestSupport.h"

namespace {

using profiletest::ReadBytes;
using profiletest::ScratchFolder;

// Writers each change their own key while readers read all of them. A reader
// must always see whole files (a pair written in one batch always matches) and
// no writer may lose another's change.
TEST(ProfileThreads, ConcurrentReadWrite) {
  ScratchFolder dir;
  const auto path = dir / "T.INI";
  constexpr int kWriters = 4;
  constexpr int kRounds = 60;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      const plat::Profile ini(path);  // its own object on the same file
      while (!done.load()) {
        for (int w = 0; w < kWriters; ++w) {
          const std::string section = "Writer" + std::to_string(w);
          const std::string pair = ini.GetString(section, "Pair", "0:0");
          const auto colon = pair.find(':');
          if (colon == std::string::npos || pair.substr(0, colon) != pair.substr(colon + 1)) ++torn;
        }
      }
    });
  }

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      plat::Profile ini(path);
      const std::string section = "Writer" + std::to_string(w);
      for (int i = 1; i <= kRounds; ++i) {
        const std::string n = std::to_string(i);
        ini.Apply(plat::ProfileBatch().WriteString(section, "Pair", n + ":" + n).WriteInt(section, "Last", i));
      }
    });
  }
  for (auto& t : writers) t.join();
  done = true;
  for (auto& t : readers) t.join();

  EXPECT_EQ(torn.load(), 0);
  // The cache and the file on disk agree.
  const plat::Profile ini(path);
  const plat::IniDocument disk(ReadBytes(path));
  for (int w = 0; w < kWriters; ++w) {
    const std::string section = "Writer" + std::to_string(w);
    EXPECT_EQ(ini.GetInt(section, "Last", 0), kRounds) << w;
    EXPECT_EQ(disk.Find(section, "Last").value_or(""), std::to_string(kRounds)) << w;
  }
}

}  // namespace
