// The exported functions over the one application object of the process, made when the library is loaded and
// destroyed when it is unloaded (or the process ends), which closes the port and ends its thread.
#include "serial/WYSER32.h"

#include "serial/CSerialApp.h"

namespace {

CSerialApp& app() {
  static CSerialApp theApp(CSerialApp::Options{processSettingsFolders()});
  return theApp;
}

__attribute__((constructor)) void loadLibrary() { app(); }

}  // namespace

extern "C" {

int InitSerialPort(uint64_t window) { return app().InitSerialPort(window); }

void ExitSerialPort(void) { app().ExitSerialPort(); }

int WriteSerialPort(const void* bytes, uint32_t count) { return app().WriteSerialPort(bytes, count); }

int SerialPortSetting(int port, uint64_t window) { return app().SerialPortSetting(port, window); }

int GetDefaultSerialPortNumber(void) { return app().GetDefaultSerialPortNumber(); }

}
