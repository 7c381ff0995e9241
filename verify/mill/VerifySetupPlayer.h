#pragma once
// Per-player settings, each in a section of its own of the program INI.

namespace plat {
class Profile;
}

class VerifySetupPlayer {
 public:
  virtual ~VerifySetupPlayer() = default;
  virtual const char* Section() const = 0;
  // Every field; a missing key keeps its default.
  virtual void Read(const plat::Profile& file);
  // True only when every key was written.
  virtual bool Write(plat::Profile& file) const;

  bool autoRefresh = true;  // replay the recording when the window is resized
  int updateSpeed = 10;
};

class VerifySetupCLine : public VerifySetupPlayer {
 public:
  const char* Section() const override { return "VerifyCLine"; }
  void Read(const plat::Profile& file) override;
  bool Write(plat::Profile& file) const override;

  bool showTool = true;
  bool showRapid = true;
};

class VerifySetupSolid : public VerifySetupPlayer {
 public:
  const char* Section() const override { return "VerifySolid"; }
};
