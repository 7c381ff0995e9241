#pragma once
// The program's ways to the hardware: the motion card device, the parallel port that carries the
// accessory board, and the simulated sensors that stand in for that port under the simulated
// controller. Devices are opened by name in the process's device namespace.
//
// Card and port routines return 0 for success and kHardwareFailure otherwise; the parallel-port
// routines keep a shadow of the data and control bytes so single bits can be set or cleared.
// Locks: the ports' lock is taken before the machine context's I/O lock and the cell model's own
// lock (a simulated write reads both); no caller holds either of those while calling a port routine.

#include "platform/Device.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ICellModel;

inline constexpr std::uint32_t kHardwareFailure = 0x80004005;

// --- motion card ---------------------------------------------------------------------------------
// "\\.\Axiscard0", else the second card family's unit 0. One card handle per process.
std::uint32_t OpenCardDevice();
// "\\.\Morvix03<unit>", else the device path of the unit's entry among the present card interfaces.
plat::DeviceHandle OpenSecondCardDevice(long unit);
void CloseCardDevice();
bool CardDeviceOpen();
std::uint32_t WriteCardRegister(std::uint32_t offset, std::uint32_t value);
// On failure the byte is left as it was.
std::uint32_t ReadCardRegister(std::uint32_t offset, std::uint8_t* byte);

// The present device interfaces of the second card family, as device paths in enumeration order.
// The host has no such enumeration of its own: the default lists none; a platform layer or a test
// installs one (null: back to none).
using CardInterfaceLister = std::function<std::vector<std::string>()>;
void SetCardInterfaceLister(CardInterfaceLister lister);

// --- parallel port (index 0 to 3) ----------------------------------------------------------------
int LptOpen(int index);                 // 1 usable, 0 failed
void LptClose(int index);
void LptWriteData(int index, std::uint8_t byte, int sensor);
void LptSetDataBit(int index, int bit, bool on);
void LptSetControlBit(int index, int bit, bool on);
std::uint8_t LptReadStatus(int index);
int LptTestStatusBit(int index, int bit);

bool LptIsOpen(int index);
std::uint8_t LptDataShadow(int index);
std::uint8_t LptControlShadow(int index);
bool LptSimulation();                   // the ports stand in for the simulated sensors
// Closes every port and clears the process-wide flags (program end, tests).
void LptResetAll();

// --- simulated sensors ---------------------------------------------------------------------------
// Input groups of the accessory board as the simulation shows them; the tool-changer engine reads them.
inline constexpr int kSimulatedSensorGroups = 16;
std::uint8_t GetSimulatedSensorByte(int group);           // 0 outside 0..15
void SetSimulatedSensorByte(int group, std::uint8_t value);
void ClearSimulatedSensorBytes();

// The program's edition allows the simulated sensors; without it SimulatedPortWrite does nothing.
void SetSimulatedSensorsAllowed(bool on);
bool SimulatedSensorsAllowed();

// A write to the accessory board under simulation: the low four bits of byte pick what it drives.
void SimulatedPortWrite(int sensor, std::uint8_t byte);
// The tool station (0..3) whose marker lies at the spindle's marker in the cell model, or -1: where the simulated
// tool-in-position sensor sees the spindle at a station.
int SimulatedStationUnderSpindle(ICellModel* model);
