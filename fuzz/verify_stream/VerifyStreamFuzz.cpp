// Arbitrary bytes as a recording: reading never crashes, every record read
// moves forward, and a reading that ends with success ends at position 0.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/VerifySetupPlayer.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Answers every call with success so that the reading isn't cut short by its player, and checks
// only what the recorder hands over.
class NullPlayer : public CVerifyPlayer {
 public:
  int Reset(CVerifyWindow* w) override {
    CVerifyPlayer::Reset(w);
    SetReady();
    return 1;
  }
  int SetPosition(const double*, int) override { return 1; }
  int FeedMove(const double p[3], int) override { return Finite(p); }
  int RapidMove(const double p[3], int) override { return Finite(p); }
  int Arc(const double e[3], const double c[3], int, int plane, int) override {
    // The plane is one of three, 0 to 2; any other value aborts the run.
    Check(plane >= 0 && plane <= 2);
    return Finite(e) && Finite(c);
  }
  int ToolRecord(int, int, int, double, double, double, double) override { return 1; }
  int DataRecord(int, const std::uint8_t* b, unsigned n) override {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; ++i) sum += b[i];  // every byte must be readable
    return sum != 0xFFFFFFFFu;
  }
  int Paint() override { return 1; }
  int Reserved() override { return 1; }
  VerifySetupPlayer& GetPlayerSetup() override { return setup_; }

 private:
  static int Finite(const double p[3]) {
    // The limits are those of a signed 32-bit count of millionths: 2147483647 / 1000000 =
    // 2147.483647. NaN fails both comparisons, so it aborts too.
    for (int i = 0; i < 3; ++i) Check(p[i] >= -2147.483648 && p[i] <= 2147.483647);
    return 1;
  }
  VerifySetupSolid setup_;
};

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// file.
const std::string& ScratchFile() {
  static const std::string file = [] {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    return (base / ("wkav-verify-fuzz-" + std::to_string(::getpid()) + ".ncp")).string();
  }();
  // Registered after `file` is built, so at exit the handler runs before the string is destroyed
  // and can still use the path.
  static const bool cleanup = (std::atexit([] { std::remove(ScratchFile().c_str()); }), true);
  (void)cleanup;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchFile();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  CReadOnlyRecorder rec(path);
  Check(rec.IsOpen());
  Check(rec.GetLength() == static_cast<long>(size));
  NullPlayer player;
  rec.SetPlayer(&player);
  Check(rec.Reset() == 1);
  long pos = 0;
  double point[3] = {0, 0, 0};
  for (;;) {
    const long before = pos;
    const int r = rec.ReadVerifyRecord(pos, point);
    if (!r) break;
    // Success with position 0 marks the end, allowed only once the previous position had reached
    // the size; empty input may end at once.
    if (pos == 0) {
      Check(before >= static_cast<long>(size) || size == 0);
      break;
    }
    // Strict progress within the bytes is also what bounds this loop.
    Check(pos > before && pos <= static_cast<long>(size));
  }
  return 0;
}
