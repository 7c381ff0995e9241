// The shared library as a host loads it: the exports by name, and unloading while a delivery is blocked.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <filesystem>
#include <thread>

#include "serial/WYSER32.h"
#include "tests/serial/PtyPair.h"
#include "tests/serial/SerialTestSupport.h"

namespace {

int threadCount() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

// Loads libwyser32.so with COM1 on a pseudo-terminal, in a current directory of the test's own. The library finds
// no settings (it writes its defaults into the current directory), so it opens COM1 at 9600 baud with XON/XOFF and
// the log off.
class SerialLibraryThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "WYSER.INI");
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ::setenv("WKAV_COM1", pty.path().c_str(), 1);
    lib = ::dlopen(WKAV_BINARY_DIR "/apps/libwyser32.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    init = reinterpret_cast<InitSerialPortFn>(::dlsym(lib, "InitSerialPort"));
    exit = reinterpret_cast<ExitSerialPortFn>(::dlsym(lib, "ExitSerialPort"));
    write = reinterpret_cast<WriteSerialPortFn>(::dlsym(lib, "WriteSerialPort"));
    setting = reinterpret_cast<SerialPortSettingFn>(::dlsym(lib, "SerialPortSetting"));
    defaultPort = reinterpret_cast<GetDefaultSerialPortNumberFn>(::dlsym(lib, "GetDefaultSerialPortNumber"));
    ASSERT_TRUE(init && exit && write && setting && defaultPort);
  }
  void TearDown() override {
    if (lib) ::dlclose(lib);
    ::unsetenv("WKAV_COM1");
    std::filesystem::current_path(before);
  }

  ScratchDir folder;
  std::filesystem::path before;
  PtyPair pty;
  RecordingReceiver rx{plat::MessageChannel::global()};
  void* lib = nullptr;
  InitSerialPortFn init = nullptr;
  ExitSerialPortFn exit = nullptr;
  WriteSerialPortFn write = nullptr;
  SerialPortSettingFn setting = nullptr;
  GetDefaultSerialPortNumberFn defaultPort = nullptr;
};

}  // namespace

TEST_F(SerialLibraryThreads, ExportsServeAHost) {
  EXPECT_EQ(defaultPort(), 1);
  EXPECT_EQ(write("x", 1), 0);
  ASSERT_EQ(init(rx.handle()), 1);
  EXPECT_EQ(setting(1, rx.handle()), 1);
  EXPECT_EQ(write("M30\r", 4), 1);
  EXPECT_EQ(pty.receive(4), "M30\r");
  pty.send("OK");
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  EXPECT_EQ(*rx.messages[0].bytes(), std::vector<std::uint8_t>({'O', 'K', 0}));
  exit();
  EXPECT_EQ(write("x", 1), 0);
}

TEST_F(SerialLibraryThreads, UnloadingDuringADeliveryEndsTheReceiveThread) {
  // A first thread makes a sanitizer start its own helper thread now, not during the test.
  std::thread([] {}).join();
  int before = threadCount();
  ASSERT_EQ(init(rx.handle()), 1);
  pty.send("stuck");
  // The receive thread is now blocked sending to this thread, which does not pump.
  while (rx.wakes == 0) std::this_thread::yield();
  ASSERT_EQ(::dlclose(lib), 0);
  lib = nullptr;
  EXPECT_EQ(threadCount(), before);
  EXPECT_EQ(plat::MessageChannel::global().pump(rx.handle()), 0u);
  EXPECT_TRUE(rx.messages.empty());
}

// A host that has no platform layer of its own: the library runs on its own copy, initialised before first use.
TEST(SerialLibrary, LoadsIntoAHostThatSharesNothingWithIt) {
  PtyPair pty;
  ScratchDir folder;
  std::string command = "cd " + folder.str() + " && WKAV_COM1=" + pty.path() + " " WKAV_BINARY_DIR "/tests/serial/wyser_host " WKAV_BINARY_DIR
                        "/apps/libwyser32.so";
  std::FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[256] = {};
  std::fgets(line, sizeof line, out);
  EXPECT_EQ(::pclose(out), 0);
  EXPECT_STREQ(line, "1 1 1 0\n");
  EXPECT_EQ(pty.receive(6), "hello\r");
}
