#pragma once
// What every verification player implements: the records of the stream come
// in as calls, and the player draws them. Every operation that returns a value
// returns nonzero for success.

#include <atomic>
#include <cstdint>

#include "verify/mill/VerifySettings.h"

class VerifySetupPlayer;
class CVerifyWindow;  // the verification window; opaque here

struct VerifyTool {
  int tool = 0;
  int secondTool = 0;
  int shape = 1;  // 0 flat end, 1 ball end, 2 bull nose, 3 drill
  double diameter = 0.25;
  double length = 1.0;
  double cornerRadius = 0;
  double tipAngle = 90;  // degrees
};

class CVerifyPlayer {
 public:
  virtual ~CVerifyPlayer() = default;

  virtual int SetSetup(const VerifySettings& settings);
  virtual int SetTool(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                      double tipAngle);
  virtual int SetPosition(const double point[3], int mask) = 0;
  virtual int FeedMove(const double point[3], int mask) = 0;
  virtual int RapidMove(const double point[3], int mask) = 0;
  virtual int Arc(const double end[3], const double centreOffset[3], int mask, int plane, int direction) = 0;
  virtual int ToolRecord(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                         double tipAngle) = 0;
  virtual int DataRecord(int type, const std::uint8_t* bytes, unsigned length) = 0;
  // Remembers the window (none when null). Players set the ready flag at the
  // end of their own reset.
  virtual int Reset(CVerifyWindow* window);
  virtual int Paint() = 0;
  virtual int Reserved() = 0;
  virtual VerifySetupPlayer& GetPlayerSetup() = 0;

  bool IsReady() const { return ready_.load(); }
  bool Changed() const { return changed_; }
  const VerifySettings& Settings() const { return settings_; }
  VerifySettings& Settings() { return settings_; }
  const VerifyTool& Tool() const { return tool_; }
  CVerifyWindow* Window() const { return window_; }

 protected:
  void SetReady() { ready_.store(true); }

  CVerifyWindow* window_ = nullptr;
  bool changed_ = false;
  VerifySettings settings_;
  VerifyTool tool_;
  std::atomic<bool> ready_{false};
};
