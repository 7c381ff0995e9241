/* The exported functions of libwyser32.so, the serial-port library. A host loads the library (dlopen) and takes
 * these by name (dlsym).
 *
 * A window is a receiver handle of the process's message channel (plat::ReceiverHandle, 0 for none). Each block
 * of received bytes reaches it as a synchronous send: message 0x004A, wParam 0, lParam 1, the block as the bytes
 * payload. The host must be linked so that it shares its platform layer with the library (ENABLE_EXPORTS), or the
 * library's handles and the host's would live in two different channels. */
#ifndef WYSER32_H
#define WYSER32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the port (or applies the settings again to the open one); 1 when a port is open afterwards. */
int InitSerialPort(uint64_t window);
/* Closes the port and ends its receive thread; no block reaches the window after it returns. */
void ExitSerialPort(void);
/* 1 when all count bytes were written within a second, else 0 (also without a port). */
int WriteSerialPort(const void* bytes, uint32_t count);
/* Switches to "COM<port>"; 1 on success (or when that port is open already), 0 with no port open. */
int SerialPortSetting(int port, uint64_t window);
/* "LineSetting"/"Port" of the settings file, read anew each call; 1 without one. */
int GetDefaultSerialPortNumber(void);

typedef int (*InitSerialPortFn)(uint64_t);
typedef void (*ExitSerialPortFn)(void);
typedef int (*WriteSerialPortFn)(const void*, uint32_t);
typedef int (*SerialPortSettingFn)(int, uint64_t);
typedef int (*GetDefaultSerialPortNumberFn)(void);

#ifdef __cplusplus
}
#endif

#endif
