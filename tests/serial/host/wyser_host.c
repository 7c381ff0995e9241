/* A host of the serial library that shares nothing with it: it loads the library, calls each export once and
 * prints the results on one line. Usage: wyser_host LIBRARY */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>

#include "serial/WYSER32.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("dlopen: %s\n", dlerror());
    return 1;
  }
  GetDefaultSerialPortNumberFn defaultPort = (GetDefaultSerialPortNumberFn)dlsym(lib, "GetDefaultSerialPortNumber");
  InitSerialPortFn init = (InitSerialPortFn)dlsym(lib, "InitSerialPort");
  WriteSerialPortFn write = (WriteSerialPortFn)dlsym(lib, "WriteSerialPort");
  ExitSerialPortFn exitPort = (ExitSerialPortFn)dlsym(lib, "ExitSerialPort");
  if (!defaultPort || !init || !write || !exitPort) return 1;
  int d = defaultPort();
  int i = init(0);
  int w = write("hello\r", 6);
  exitPort();
  int after = write("x", 1);
  printf("%d %d %d %d\n", d, i, w, after);
  return dlclose(lib) == 0 ? 0 : 1;
}
