// Bytes per second received over a pseudo-terminal and delivered to a receiver by the serial library.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "serial/CSerialApp.h"

namespace {

// The descriptor is non-blocking, so a write may take only part of the data or nothing. It then
// waits up to 100 ms for room and tries again from the first unsent byte.
void sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

void BM_ReceiveAndDeliver(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  int master = -1, slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  // mkdtemp writes the final name into its argument, so this must be a writable array.
  char dirTemplate[] = "/tmp/wyser-bench-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);
  std::ofstream(dir + "/WYSER.INI") << "[LineSetting]\r\nPort=1\r\nBaudRate=115200\r\nFlowControl=None\r\n";
  // Maps port 1, the one named in the INI file, to the pseudo-terminal's slave side. This must
  // happen before InitSerialPort opens the port.
  plat::SerialLine::setPortPath(1, name);

  plat::MessageChannel channel;
  std::size_t delivered = 0;
  plat::ReceiverHandle h = channel.open([&](plat::Message& m) {
    delivered += m.bytes()->size() - 1;  // every block from a pseudo-terminal carries its terminator
    return std::intptr_t(1);
  });
  {
    // The inner block ends the app's life before the channel it uses and the two descriptors are
    // closed.
    CSerialApp app(CSerialApp::Options{{"", dir, ""}, {}, &channel});
    if (app.InitSerialPort(h) != 1) state.SkipWithError("the port did not open");
    std::vector<std::uint8_t> data(size);
    // 131 is odd, so the pattern runs through all 256 byte values before repeating: 7, 138, 13 and
    // so on.
    for (std::size_t i = 0; i < size; ++i) data[i] = std::uint8_t(i * 131 + 7);

    for (auto _ : state) {
      delivered = 0;
      // Sending needs its own thread: the terminal buffers far less than size, so the data must be
      // drained while it is written. Joining each round keeps its bytes out of the next count.
      std::thread sender([&] { sendAll(master, data); });
      while (delivered < size) channel.waitAndPump(h, std::chrono::milliseconds(100));
      sender.join();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
    app.ExitSerialPort();
  }
  channel.close(h);
  ::close(master);
  ::close(slave);
  plat::SerialLine::clearPortPaths();
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ReceiveAndDeliver)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
