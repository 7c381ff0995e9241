/* The functions a control program exports to its extension modules, and the entry points it looks for in a
 * module. Plain C, so a module may be written in C or C++; include this header and link nothing: the names
 * bind to the program that loads the module.
 *
 * A module is a shared object named in the program INI, section "DLLExtension", keys "Ext0", "Ext1", ...
 * (the first empty key ends the list). The program calls InitExtEx (instance, 0) when the module has it, else
 * InitExt (); a result of 0 keeps the module loaded, anything else unloads it at once. ExitExt runs before
 * the module is unloaded at exit (only for modules that were kept).
 *
 * The exported functions read and write the machine state without waiting for the program's threads; a
 * module calling them from a thread of its own shares the state as the program's own threads do. */
#ifndef WKAV_EXTENSION_API_H
#define WKAV_EXTENSION_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 32 bytes of states followed by 32 bytes of valid bits; bit n (0..255) is bit n % 8 of byte n / 8. */
typedef struct ExtIoRecord {
    uint8_t state[32];
    uint8_t valid[32];
} ExtIoRecord;

uint16_t GetAppVersion(void);                 /* 0x0100 */
uint32_t GetRawInputs(void);                  /* inputs 0..31, bit n = input n */
uint32_t GetRawOutputs(void);                 /* outputs 0..31 */
/* Sets or clears an output's state bit directly (no controller call); 1, or 0 for a number outside 0..255. */
int32_t SetRawOutput(int32_t output, int32_t on);
int32_t GetADC(int32_t channel);              /* 0 */
void* GetNMCritSection(void);                 /* null */
void* GetNMHandle(void);                      /* null */
ExtIoRecord* GetInputStateStruct(void);       /* the program's inputs record (null without a machine) */
ExtIoRecord* GetOutputStateStruct(void);      /* the program's outputs record */
void* GetNMIOCritSection(void);               /* null */
int32_t AddDetailInfo(int32_t value);         /* 0 */
void* GetMainWindow(void);                    /* the main window's handle, or null */
/* While a program runs and a completed motion has left an end point: copies its four axis values into
 * position[0..3] and returns its axis mask (bit n = axis n). Otherwise 0 and nothing is copied. */
int32_t GetTargetPosition(double* position);
void* GetControlPointer(void);                /* the machine context */

/* Entry points of a module. */
typedef int32_t (*InitExtExFunction)(void* instance, int32_t reserved);
typedef int32_t (*InitExtFunction)(void);
typedef void (*ExitExtFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
