#pragma once
// CTurnVerifyRecorder: writes the lathe's executed moves, arcs and tool changes as records of the turning stream
// (TurnRecordStream.h), hands them to the attached player at once unless the recorder is threaded (then the
// player is fed only by replay), and reads records back into a player. Derived classes keep the bytes.
//
// Threads: one writer (the run thread's recording hooks) and one reader (the window's playback thread, or the
// user-interface thread under the window's playback lock). The written-tool set has its own lock; the outline
// map belongs to the reader.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class CTurnVerifyPlayer;
class TurnDrawWindow;

class CTurnVerifyRecorder {
 public:
  // Write mode bits: 2 write through (verify-only runs), 1 flush a full buffer instead of waiting.
  static constexpr int kFlushWhenFull = 1;
  static constexpr int kWriteThrough = 2;

  CTurnVerifyRecorder(TurnDrawWindow* owner, bool recording);
  virtual ~CTurnVerifyRecorder();
  CTurnVerifyRecorder(const CTurnVerifyRecorder&) = delete;
  CTurnVerifyRecorder& operator=(const CTurnVerifyRecorder&) = delete;

  void SetPlayer(CTurnVerifyPlayer* player) { player_ = player; }
  CTurnVerifyPlayer* GetPlayer() const { return player_; }
  TurnDrawWindow* Owner() const { return owner_; }
  bool IsRecording() const { return recording_; }
  bool IsThreaded() const { return threaded_; }
  // The previous mode comes back.
  int SetMode(int mode);
  int Mode() const;

  void SetOrigin(const double origin[4]);
  const std::array<double, 4>& Origin() const { return origin_; }
  // The last position; an attached player's settings take the first two as the tool's initial position.
  void SetPosition(const double position[4]);
  const std::array<double, 4>& Position() const { return last_; }

  // 1 on success (also for a mask without axes 0 to 2 and while not recording), 0 when a write failed or a value
  // lies beyond the record's range (then nothing is written).
  int RecordFeedMove(const double position[4], int mask);
  int RecordRapidMove(const double position[4], int mask);
  // centre: the offset of the centre from the arc's start along axes 0 and 1.
  int RecordArc(const double end[4], const double centre[], int mask, int plane, int counterclockwise);
  // points: count (axis 0, axis 1) pairs. The outline goes to the file with the tool's first record of a
  // recording only.
  int RecordTool(int tool, int count, const double* points, std::uint32_t word);
  // Whether this recording carries the tool's outline already.
  bool ToolWritten(int tool) const;

  // Reads the record at position into the player (the attached one when null) and advances position past it;
  // running holds the position the records fill axis by axis. 1 with position 0 at the end of the recording (or
  // before a record that has not arrived whole), with no player and while not recording; 0 for a record that
  // cannot be read (an unknown kind, a short read, no memory).
  int PlayRecord(long& position, double running[4], CTurnVerifyPlayer* player = nullptr);
  // The outline the reader found for a tool (empty when none).
  std::vector<double> ToolShape(int tool) const;

  // Calls the player's Init on the owner; 1 without a player.
  int InitPlayer();

  // Starts a new recording (an empty written-tool set and outline map, the player initialised): its result.
  virtual int Reset();
  virtual long GetStartPosition() const { return 0; }
  virtual long GetLength() = 0;
  virtual int Write(const void* bytes, std::uint16_t count) = 0;
  virtual int Read(long& position, void* buffer, std::uint16_t count) = 0;

 protected:
  void SetThreaded(bool threaded) { threaded_ = threaded; }

 private:
  int RecordMove(int kind, const double position[4], int mask);

  CTurnVerifyPlayer* player_ = nullptr;
  TurnDrawWindow* owner_;
  bool recording_;
  bool threaded_ = false;
  std::array<double, 4> origin_{};
  std::array<double, 4> last_{};
  std::atomic<int> mode_{0};
  mutable std::mutex toolsLock_;
  std::set<int> writtenTools_;
  std::map<int, std::vector<double>> outlines_;
  long knownLength_ = 0;  // the reader's last look at the length
};
