// Arbitrary bytes as a lathe recording ("VERIFY.NCP"), read and drawn as the lathes' verification window replays
// it: reading never crashes, every record read moves forward and stays within the bytes, a reading that ends
// with success ends at position 0, and the solid player draws every record on a small picture (any coordinate,
// any arc, any tool outline) without leaving it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "verify/turning/CTurnSolidPlayer.h"
#include "verify/turning/CTurnVerifyRecorder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class BytesRecorder : public CTurnVerifyRecorder {
 public:
  BytesRecorder(TurnDrawWindow* window, const std::uint8_t* data, std::size_t size)
      : CTurnVerifyRecorder(window, true), bytes_(data, data + size) {}
  long GetLength() override { return static_cast<long>(bytes_.size()); }
  int Write(const void*, std::uint16_t) override { return 0; }
  int Read(long& position, void* buffer, std::uint16_t count) override {
    const long at = position;
    position += count;
    if (at < 0 || at + count > static_cast<long>(bytes_.size())) return 0;
    std::memcpy(buffer, bytes_.data() + at, count);
    return 1;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

class SmallWindow : public TurnDrawWindow {
 public:
  PixelRect ClientRect() const override { return {0, 0, 64, 48}; }
  void Invalidate(const PixelRect* rect) override {
    if (rect) Check(!rect->IsEmpty() && rect->left >= 0 && rect->top >= 0 && rect->right <= 64 && rect->bottom <= 48);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SmallWindow window;
  BytesRecorder recorder(&window, data, size);
  CTurnSolidPlayer player;
  TurnVerifySetupSolid& s = player.SolidSettings();
  s.stockDim = {2, 1};
  s.initToolPos = {2.1, 0.6};
  s.viewMin = {-0.1, -0.525};
  s.viewMax = {2.1, 0.525};
  s.updateSpeed = 100;
  s.showChuck = 1;
  recorder.SetPlayer(&player);
  Check(recorder.Reset() == 1);
  player.SetFast(true);
  long position = 0;
  double running[4] = {2.1, -0.6, 0, 0};
  for (;;) {
    const long before = position;
    if (!recorder.PlayRecord(position, running)) break;
    if (position == 0) break;
    Check(position > before && position <= static_cast<long>(size));
  }
  const auto picture = player.Picture();
  Check(picture && picture->Width() == 64 && picture->Height() == 48);
  return 0;
}
