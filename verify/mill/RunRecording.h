#pragma once
// Keeps the moves of runs in a recording file, for tools that run programs
// without a verification window on screen (ncrun --record): a headless window
// with a file recorder stands in for the window, and the recording hooks go in
// when a run begins and come out when it ends, as they do for the window.
//
// While it is attached, every run and verification of the context is recorded
// (a run as with "Verify While Running"); each begins the file anew. The file
// keeps what was recorded when the recording goes away. One recording at a
// time: the run listener it installs is the process's verification window.

#include <string>

#include "verify/mill/CFileRecorder.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/VerifySettings.h"

struct MachineContext;

class RunRecording {
 public:
  RunRecording(std::string file, const VerifySettings& settings);
  ~RunRecording();
  RunRecording(const RunRecording&) = delete;
  RunRecording& operator=(const RunRecording&) = delete;

  // Creates (or empties) the file and starts recording the context's runs.
  // False, with nothing attached, when the file cannot be written.
  bool Attach(MachineContext* context);
  // Stops recording further runs; the file stays.
  void Detach();

  const std::string& File() const { return recorder_.FileName(); }
  // Hands what is recorded so far to the file; false when that failed.
  bool Flush();

 private:
  static void Listen(MachineContext* context, int event, const std::string* text);

  HeadlessVerifyWindow window_;
  CFileRecorder recorder_;
  MachineContext* context_ = nullptr;
  bool setVerifyWhileRunning_ = false;
};
