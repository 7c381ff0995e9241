#pragma once
// CTurnVerifyPlayer: the base of the lathes' verification players. A player turns recorded moves (from the
// recorder, at once or by replay) into a picture for one window, through a viewport of the world window in its
// settings (view minimum and maximum, Z across and X up). The solid player (CTurnSolidPlayer.h) is the only one.
//
// Positions are (Z, X) with X as recorded: the hooks negate the program's X, so that the tool works below the
// spindle axis unless the settings put it above.
//
// Threads: the drawing operations run on one thread at a time (the window's playback thread, or the run thread
// when the recorder is not threaded); SetFast and the speed may be changed from the user-interface thread
// meanwhile.

#include <cstdint>
#include <memory>
#include <string_view>

#include "verify/turning/CViewport.h"
#include "verify/turning/TurnVerifySetup.h"

class PixelCanvas;

class CTurnVerifyPlayer {
 public:
  explicit CTurnVerifyPlayer(std::unique_ptr<TurnVerifySetup> settings);
  virtual ~CTurnVerifyPlayer();
  CTurnVerifyPlayer(const CTurnVerifyPlayer&) = delete;
  CTurnVerifyPlayer& operator=(const CTurnVerifyPlayer&) = delete;

  TurnVerifySetup& Settings() { return *settings_; }
  const TurnVerifySetup& Settings() const { return *settings_; }
  CViewport* Viewport() const { return viewport_.get(); }
  TurnDrawWindow* Window() const { return window_; }

  // Two pointers a caller may keep with the player; marks it changed.
  virtual void SetContext(void* first, void* second);
  // Places the tool without cutting.
  virtual int MoveTo(const double position[4], int mask) = 0;
  virtual int FeedMove(const double position[4], int mask) = 0;
  virtual int RapidMove(const double position[4], int mask) = 0;
  // centre: the offset of the centre from the arc's start (Z, X).
  virtual int Arc(const double end[4], const double centre[], int mask, int plane, int counterclockwise) = 0;
  // points: count (Z, X) pairs relative to the tool's tip; the word is not used.
  virtual int SetTool(int tool, int count, const double* points, std::uint32_t word) = 0;
  virtual int Data(int code, const std::uint8_t* bytes, int length);
  // Starts the picture anew for the window.
  virtual int Init(TurnDrawWindow* window);
  virtual void OnSize(int width, int height);
  // Copies the picture onto a surface of the window's client size, the rectangle only (all when null).
  virtual void Paint(PixelCanvas& target, const PixelRect* rect) = 0;
  virtual PixelPoint WorldToPixel(WorldPoint world) const = 0;
  virtual WorldPoint PixelToWorld(PixelPoint pixel) const = 0;
  // The stock's box, (origin Z, origin X - diameter / 2) to that plus (length, diameter).
  virtual WorldBox GetStockBox() const;
  virtual std::unique_ptr<TurnVerifySetup> CloneSetup() const = 0;
  virtual void DeleteSetup(std::unique_ptr<TurnVerifySetup> settings) { settings.reset(); }
  // Takes every field of a record of the player's own kind: 1; otherwise 0 and nothing changes.
  virtual int SetSetup(const TurnVerifySetup& settings) = 0;
  // The settings sheet: 0 cancelled, 1 accepted, 2 accepted with changes that need a redraw.
  virtual int SettingsDialog(void* parent) { (void)parent; return 0; }
  // Writes (write) or reads the settings' keys in the section.
  virtual int SerializeSettings(plat::Profile& file, std::string_view section, bool write);

  // Scales the world window by factor about its centre; refuses ("Maximum Zoom Reached") to make it 0.001 wide
  // or less. The view minimum and maximum take the new window.
  void Zoom(double factor);

 protected:
  // The viewport, made on the first call, fitted to the window with the settings' view.
  void FitViewport(TurnDrawWindow* window);

  std::unique_ptr<TurnVerifySetup> settings_;
  std::unique_ptr<CViewport> viewport_;
  TurnDrawWindow* window_ = nullptr;
  bool dirty_ = false;
  void* first_ = nullptr;
  void* second_ = nullptr;
};
