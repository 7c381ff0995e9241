#pragma once
// Writes moves as records of the verification stream, and reads records back
// and hands them to a player. Derived classes keep the bytes.

#include <array>
#include <cstdint>

class CVerifyPlayer;
class CVerifyWindow;

class CVerifyRecorder {
 public:
  CVerifyRecorder(CVerifyWindow* owner, bool recording);
  virtual ~CVerifyRecorder() = default;
  CVerifyRecorder(const CVerifyRecorder&) = delete;
  CVerifyRecorder& operator=(const CVerifyRecorder&) = delete;

  // Attaches a player (null detaches); the old one is neither deleted nor told.
  void SetPlayer(CVerifyPlayer* player) { player_ = player; }
  CVerifyPlayer* GetPlayer() const { return player_; }
  CVerifyWindow* Owner() const { return owner_; }
  bool IsRecording() const { return recording_; }
  void SetRecording(bool on) { recording_ = on; }
  // While off, every recorded move also goes straight to the attached player.
  bool LiveFeedOff() const { return liveFeedOff_; }
  void SetLiveFeedOff(bool off) { liveFeedOff_ = off; }

  void SetOrigin(const double origin[4]);
  const std::array<double, 4>& Origin() const { return origin_; }
  // Sets the current position; an attached player's start position becomes
  // its first three values.
  void SetPosition(const double position[4]);
  const std::array<double, 4>& Position() const { return position_; }

  // 1, or 0 when a write failed or a coordinate to be written is not a number
  // or beyond the record's range (then nothing is written and the current
  // position is unchanged). A mask without X, Y, Z and fourth-axis bits
  // records nothing and returns 1.
  int RecordFeedMove(const double point[3], int mask);
  int RecordRapidMove(const double point[3], int mask);
  int RecordArc(const double end[3], const double centreOffset[3], int mask, int plane, int direction);
  int RecordTool(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                 double tipAngle);

  // Reads the record at position, advances position past it and hands it to
  // player (the attached one when null). point is the running tool position.
  // 1 with position 0 when there is nothing more to read; 0 for a damaged
  // stream.
  int ReadVerifyRecord(long& position, double point[3], CVerifyPlayer* player = nullptr);

  virtual int Reset();
  virtual long StartPosition() const = 0;
  virtual long GetLength() = 0;
  virtual int Write(const void* bytes, std::uint16_t count) = 0;
  virtual int Read(long& position, void* buffer, std::uint16_t count) = 0;

 protected:
  // A record's header byte and the fixed part of its body: the whole record
  // but a data block's data.
  static constexpr int kMaxRecordHead = 1 + 4 * 5 + 3;
  // The bytes of the fixed part after the header; -1 for a header no record
  // has.
  static int FixedBodySize(std::uint8_t header);
  // Reads the header and the fixed part of the record at position into head,
  // advancing position: 1, 0 for a damaged stream or a failed read, -1 at the
  // end of the recording. A recorder shared between threads overrides it to
  // take its locks once a record.
  virtual int ReadRecordHead(long& position, std::uint8_t* head);

 private:
  int RecordMove(int kind, const double point[3], int mask);
  int WriteRecord(const std::uint8_t* record, std::size_t size);

  CVerifyPlayer* player_ = nullptr;
  CVerifyWindow* owner_;
  bool recording_;
  bool liveFeedOff_ = false;
  std::array<double, 4> origin_{};
  std::array<double, 4> position_{};
};
