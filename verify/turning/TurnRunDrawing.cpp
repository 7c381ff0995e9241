/*
 * Lets a TurnPlayback draw runs without a screen and saves pictures as image files. Attach
 * publishes the object in g_turnDrawing and installs Listen, which hooks the playback in when a
 * run begins and unhooks it at the end. Detach takes this back and does nothing when not attached,
 * so the destructor can call it at any time.
 */
#include "verify/turning/TurnRunDrawing.h"

#include <atomic>
#include <fstream>

#include "core/context/MachineContext.h"
#include "core/engine/RunListeners.h"

namespace {

// Listen is static and gets no object, so it finds its drawing here; a non-null value also makes
// Attach refuse a second drawing.
std::atomic<TurnRunDrawing*> g_turnDrawing{nullptr};

}  // namespace

TurnRunDrawing::TurnRunDrawing(int width, int height, std::filesystem::path settings, std::filesystem::path recording,
                               bool keep)
    : width_(width), height_(height), playback_(this, std::move(recording), std::move(settings)), keep_(keep) {}

TurnRunDrawing::~TurnRunDrawing() { Detach(); }

bool TurnRunDrawing::Attach(MachineContext* context) {
  if (!context || context_ || g_turnDrawing.load()) return false;
  // A drawing attached again after Detach still has its recorder, so Create is not repeated.
  if (!playback_.Recorder() && !playback_.Create()) return false;
  playback_.Recorder()->KeepFile(keep_);
  context_ = context;
  g_turnDrawing = this;
  SetVerifyWindowListener(&TurnRunDrawing::Listen, VerifyWindowFollows::EveryRun);
  return true;
}

void TurnRunDrawing::Detach() {
  if (!context_) return;
  // The listener goes first, so that no later run start hooks the playback again. A run still
  // hooked is unhooked without waiting for its records to be drawn.
  SetVerifyWindowListener(nullptr);
  if (playback_.Hooked()) playback_.UnhookMotion();
  g_turnDrawing = nullptr;
  context_ = nullptr;
}

void TurnRunDrawing::Listen(MachineContext* context, int event, const std::string*) {
  TurnRunDrawing* self = g_turnDrawing.load();
  if (!self) return;
  if (event == kRunBegins) self->playback_.HookMotion(context);
  if (event == kRunEnded) {
    // What was recorded is drawn before the hooks come out.
    self->playback_.WaitUntilDrawn();
    self->playback_.UnhookMotion();
  }
}

std::unique_ptr<PixelCanvas> TurnRunDrawing::Picture() const {
  return playback_.Player() ? playback_.Player()->Picture() : nullptr;
}

bool TurnRunDrawing::Flush() { return playback_.Recorder() && playback_.Recorder()->Flush(); }

bool WritePpm(const PixelCanvas& picture, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  out << "P6\n" << picture.Width() << " " << picture.Height() << "\n255\n";
  std::vector<char> row(static_cast<std::size_t>(picture.Width()) * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint32_t* p = picture.Pixels() + static_cast<std::size_t>(y) * picture.Width();
    for (int x = 0; x < picture.Width(); ++x) {
      // PPM wants red, green, blue bytes, and red sits in bits 16 to 23: pixel 0x123456 is written
      // as 12 34 56.
      row[3 * x] = static_cast<char>((p[x] >> 16) & 0xff);
      row[3 * x + 1] = static_cast<char>((p[x] >> 8) & 0xff);
      row[3 * x + 2] = static_cast<char>(p[x] & 0xff);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}
