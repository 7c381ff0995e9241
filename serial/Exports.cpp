// The exported functions over the one application object of the process. It is made by the first call, not by a
// constructor at load: such a constructor runs before the static initialisers of the platform code linked into
// this library, and reading the settings needs them. It is destroyed when the library is unloaded (or the
// process ends), which closes the port and ends its thread.
#include "serial/WYSER32.h"

#include "serial/CSerialApp.h"

namespace {

CSerialApp& app() {
  static CSerialApp theApp(CSerialApp::Options{processSettingsFolders()});
  return theApp;
}

}  // namespace

extern "C" {

int InitSerialPort(uint64_t window) { return app().InitSerialPort(window); }

void ExitSerialPort(void) { app().ExitSerialPort(); }

int WriteSerialPort(const void* bytes, uint32_t count) { return app().WriteSerialPort(bytes, count); }

int SerialPortSetting(int port, uint64_t window) { return app().SerialPortSetting(port, window); }

int GetDefaultSerialPortNumber(void) { return app().GetDefaultSerialPortNumber(); }

}
