// Helpers of the serial library's tests: a scratch folder, whole-file reads and writes, and a receiver of the
// message channel that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MessageChannel.h"

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wyser-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string str() const { return path_.string(); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A receiver owned by the creating thread; pump() on that thread runs the recording handler.
class RecordingReceiver {
 public:
  explicit RecordingReceiver(plat::MessageChannel& channel) : channel_(channel) {
    handle_ = channel_.open([this](plat::Message& m) {
      if (onMessage) onMessage(m);
      messages.push_back(m);
      return std::intptr_t(1);
    }, [this] { ++wakes; });
  }
  ~RecordingReceiver() { channel_.close(handle_); }

  plat::ReceiverHandle handle() const { return handle_; }

  // Pumps until pred() holds or a generous bound runs out (a bound against hanging, not a timing check).
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::seconds bound = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      channel_.waitAndPump(handle_, std::chrono::milliseconds(10));
    }
    return true;
  }

  // The bytes of every delivery joined, each block's terminator removed; false when a block lacks one. A
  // pseudo-terminal never queues more than 4095 bytes, so each block read from one is short and terminated
  // (a block of length 4096 is 4095 bytes and the terminator).
  bool joined(std::vector<std::uint8_t>& out) const {
    out.clear();
    for (const plat::Message& m : messages) {
      const std::vector<std::uint8_t>* b = m.bytes();
      if (!b || b->empty() || b->back() != 0) return false;
      out.insert(out.end(), b->begin(), b->end() - 1);
    }
    return true;
  }

  std::vector<plat::Message> messages;
  std::function<void(plat::Message&)> onMessage;
  std::atomic<int> wakes{0};

 private:
  plat::MessageChannel& channel_;
  plat::ReceiverHandle handle_;
};
