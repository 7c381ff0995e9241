#pragma once
// Draws the runs of a machine context as the lathes' verification window does, without a screen: a window of a
// fixed size stands in for it, and the recording hooks go in when a run begins and come out when it ends (after
// the playback has drawn everything). For the command-line runner (ncrun --draw) and the benchmarks.
//
// While it is attached, every run and verification of the context is drawn, each from a blank stock, as the
// lathes' verification window draws them. One at a time: the run listener it installs is the process's verification
// window.

#include <filesystem>
#include <memory>

#include "verify/turning/TurnPlayback.h"

class TurnRunDrawing : public TurnDrawWindow {
 public:
  // settings: the INI whose "Verify" section gives the stock, view and speed (read only; defaults without it);
  // recording: where the records go (kept when keep is set, else deleted with the drawing).
  TurnRunDrawing(int width, int height, std::filesystem::path settings, std::filesystem::path recording, bool keep);
  ~TurnRunDrawing() override;

  // Starts drawing the context's runs; false when the playback cannot be made or another drawing is attached.
  bool Attach(MachineContext* context);
  void Detach();

  TurnPlayback& Playback() { return playback_; }
  // The picture as it stands.
  std::unique_ptr<PixelCanvas> Picture() const;
  // Hands the records still in the buffer to the file; false when that failed.
  bool Flush();

  // TurnDrawWindow.
  PixelRect ClientRect() const override { return {0, 0, width_, height_}; }
  void Invalidate(const PixelRect*) override {}

 private:
  static void Listen(MachineContext* context, int event, const std::string* text);

  int width_, height_;
  TurnPlayback playback_;
  MachineContext* context_ = nullptr;
  bool keep_ = false;
};

// Writes a picture as a binary PPM (P6) file; false when it cannot be written.
bool WritePpm(const PixelCanvas& picture, const std::filesystem::path& file);
