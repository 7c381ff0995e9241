/*
 * Carries register requests to the motion card, drives up to four parallel ports and answers for
 * those ports when the controller is simulated. Card requests pass through one shared handle under
 * its own mutex. Port routines share the port table under a second mutex, and a process-wide
 * simulation flag, set when a port is opened under controller type 3, sends their data writes to
 * the sensor model instead of a device. There a data write updates sensor bytes from the cell
 * model and the written bits, and a later status read returns the byte chosen by the data last
 * written.
 */
#include "core/machine/HardwareIO.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "driver/StepAction.h"
#include "platform/ParallelPort.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

// --- card ---
std::mutex g_cardMutex;
plat::DeviceHandle g_card;
std::mutex g_listerMutex;
CardInterfaceLister g_lister;

constexpr std::size_t kMaxInterfacePath = 259;

// Sends one request and replaces it with the card's answer. Encoding needs no shared state and
// stays outside the lock; the lock covers the whole exchange, so two requests never overlap on the
// handle. A short answer counts as failure, and the request is then left as the caller built it.
std::uint32_t cardRequest(StepActionBuffer& request)
{
    auto bytes = request.Encode();
    std::lock_guard lock(g_cardMutex);
    if (!g_card)
        return kHardwareFailure;
    plat::IoResult r = g_card.control(IOCTL_STEP_ACTION, bytes);
    if (!r.ok() || r.bytes < StepActionBuffer::kSize)
        return kHardwareFailure;
    request = StepActionBuffer::Decode(bytes);
    return 0;
}

// --- parallel ports ---
struct LptPort {
    // Under simulation this is true while the handle stays closed, so test this flag and not the
    // handle to learn whether the port is usable.
    bool open = false;
    plat::DeviceHandle handle;
    std::uint8_t data = 0;
    std::uint8_t control = 0;
};

std::mutex g_lptMutex;
std::array<LptPort, plat::kParallelPortCount> g_ports;
std::atomic<bool> g_deviceAccess{false};
std::atomic<bool> g_simulation{false};

// The caller must hold g_lptMutex for as long as it uses the pointer. An index outside the table
// gives null.
LptPort* port(int index)
{
    if (index < 0 || index >= plat::kParallelPortCount)
        return nullptr;
    return &g_ports[static_cast<std::size_t>(index)];
}

// A record is two bytes, first the flag that picks the data or control register, then the value
// for it.
bool writeRecord(LptPort& p, std::uint8_t flags, std::uint8_t value)
{
    const std::array<std::byte, 2> record{std::byte{flags}, std::byte{value}};
    return p.handle.write(record).ok();
}

// --- simulated sensors ---
std::array<std::atomic<std::uint8_t>, kSimulatedSensorGroups> g_sensors{};
std::atomic<bool> g_sensorsAllowed{false};

constexpr int kToolHolderTag = 100;
constexpr int kSpindleMarkerTag = 500;
constexpr int kFirstStationMarkerTag = 311;
constexpr int kFirstStationTag = 301;
constexpr int kFirstToolTag = 101;
constexpr int kStations = 4;
constexpr double kMarkerTolerance = 0.005;

// The atomic or/and changes one bit and keeps its neighbours, so readers can load the byte without
// taking the ports' lock.
void setSensorBit(int group, std::uint8_t bit, bool on)
{
    auto& cell = g_sensors[static_cast<std::size_t>(group)];
    if (on)
        cell.fetch_or(bit);
    else
        cell.fetch_and(static_cast<std::uint8_t>(~bit));
}

// The station whose marker lies at the spindle's marker, or -1.
int stationUnderSpindle(ICellModel* model)
{
    if (!model)
        return -1;
    CellPoint spindle;
    // Without the spindle marker no station can match, so the search ends here; a missing station
    // marker below only skips that station.
    if (!model->VertexWorld(kSpindleMarkerTag, 1, spindle))
        return -1;
    for (int s = 0; s < kStations; ++s) {
        CellPoint marker;
        if (!model->VertexWorld(kFirstStationMarkerTag + s, 1, marker))
            continue;
        const double dx = marker.x - spindle.x, dy = marker.y - spindle.y, dz = marker.z - spindle.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kMarkerTolerance)
            return s;
    }
    return -1;
}

// Takes the I/O lock while a port routine may already hold the ports' lock, so code holding the
// I/O lock must not call into the ports.
bool spindleOutputOn()
{
    MachineContext* context = GetMachineContext();
    if (!context)
        return false;
    std::lock_guard lock(context->ioLock);
    return context->outputs.state.TestBit(0);
}

}  // namespace

// --- card ----------------------------------------------------------------------------------------

std::uint32_t OpenCardDevice()
{
    // Both device names are tried before the card lock is taken, and the shared handle is replaced
    // only on success: a failed call leaves an earlier handle in place.
    plat::DeviceHandle h = plat::DeviceNamespace::global().open("\\\\.\\Axiscard0");
    if (!h)
        h = OpenSecondCardDevice(0);
    if (!h)
        return kHardwareFailure;
    std::lock_guard lock(g_cardMutex);
    g_card = std::move(h);
    return 0;
}

// The caller owns the returned handle; it is not stored here. An empty handle means that neither
// the name nor the listed path led to a device.
plat::DeviceHandle OpenSecondCardDevice(long unit)
{
    char name[48];
    std::snprintf(name, sizeof name, "\\\\.\\Morvix03%ld", unit);
    plat::DeviceHandle h = plat::DeviceNamespace::global().open(name);
    if (h)
        return h;

    CardInterfaceLister lister;
    {
        // The lister is copied under its lock and called after the lock is released, so it may
        // take its time or even install another lister without a deadlock.
        std::lock_guard lock(g_listerMutex);
        lister = g_lister;
    }
    std::string path;
    if (lister && unit >= 0) {
        std::vector<std::string> paths = lister();
        // The unit is a position in the list: unit 1 takes the second path. A unit beyond the list
        // leaves the path empty and the call gives up below.
        if (static_cast<std::size_t>(unit) < paths.size())
            path = paths[static_cast<std::size_t>(unit)].substr(0, kMaxInterfacePath);
    }
    if (path.empty())
        return {};
    return plat::DeviceNamespace::global().open(path);
}

void SetCardInterfaceLister(CardInterfaceLister lister)
{
    std::lock_guard lock(g_listerMutex);
    g_lister = std::move(lister);
}

void CloseCardDevice()
{
    std::lock_guard lock(g_cardMutex);
    g_card.close();
}

bool CardDeviceOpen()
{
    std::lock_guard lock(g_cardMutex);
    return g_card.isOpen();
}

std::uint32_t WriteCardRegister(std::uint32_t offset, std::uint32_t value)
{
    // Only the low byte of the value goes out: 0x1FF is sent as 0xFF.
    StepActionBuffer request{StepWriteActionData, offset, value & 0xFF};
    return cardRequest(request);
}

std::uint32_t ReadCardRegister(std::uint32_t offset, std::uint8_t* byte)
{
    StepActionBuffer request{StepReadActionData, offset, 0};
    std::uint32_t result = cardRequest(request);
    // A null pointer is accepted; the read then still reaches the card and only its result code is
    // returned.
    if (result == 0 && byte)
        *byte = static_cast<std::uint8_t>(request.value & 0xFF);
    return result;
}

// --- parallel port -------------------------------------------------------------------------------

int LptOpen(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p)
        return 0;
    // A second open of the same port changes nothing, neither its handle nor its shadow bytes.
    if (p->open)
        return 1;
    if (GetControllerType() == 3) {
        // The flag holds for all ports at once, not just this one, and stays set until the last
        // open port is closed or everything is reset.
        g_simulation = true;
        p->open = true;
        return 1;
    }
    plat::DeviceNamespace& names = plat::DeviceNamespace::global();
    plat::EnsureParallelPortDevice(names, index);
    p->handle = names.open("\\\\.\\" + plat::ParallelPortDeviceName(index));
    if (!p->handle) {
        plat::tracef("Unable to open IO Port Access Device for Read: %ld\n",
                     static_cast<long>(p->handle.openStatus()));
        return 0;
    }
    g_deviceAccess = true;
    p->open = true;
    return 1;
}

void LptClose(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p)
        return;
    // The data and control shadows survive a close; only LptResetAll returns them to 0.
    p->handle.close();
    p->open = false;
    // The last port closed: the next one opened is simulated or a device as the controller is then.
    if (std::none_of(g_ports.begin(), g_ports.end(), [](const LptPort& q) { return q.open; }))
        g_simulation = false;
}

void LptWriteData(int index, std::uint8_t byte, int sensor)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p)
        return;
    // The sensor number matters only to the simulation; a device gets the byte alone. The ports'
    // lock is held through the simulated write as well.
    if (g_simulation)
        SimulatedPortWrite(sensor, byte);
    else
        writeRecord(*p, plat::kParallelWriteData, byte);
    // The shadow follows the byte asked for whether or not the device took it, because later bit
    // changes and simulated reads start from it.
    p->data = byte;
}

void LptSetDataBit(int index, int bit, bool on)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p || bit < 0 || bit > 7)
        return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    // The other seven bits come from the shadow. With 0x06 in it, setting bit 7 gives 0x86, which
    // under simulation raises the sensor of select 6.
    p->data = on ? (p->data | mask) : (p->data & ~mask);
    if (g_simulation)
        SimulatedPortWrite(-1, p->data);
    else
        writeRecord(*p, plat::kParallelWriteData, p->data);
}

void LptSetControlBit(int index, int bit, bool on)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p || bit < 0 || bit > 7)
        return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    p->control = on ? (p->control | mask) : (p->control & ~mask);
    // The simulation has no use for the control byte; only the shadow records it.
    if (!g_simulation)
        writeRecord(*p, plat::kParallelWriteControl, p->control);
}

std::uint8_t LptReadStatus(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    if (!p)
        return 0;
    // The data byte's low four bits address the group: after a write of 0x84 this returns group 4.
    if (g_simulation)
        return GetSimulatedSensorByte(p->data & 0x0F);
    std::array<std::byte, 3> answer{};
    plat::IoResult r = p->handle.read(answer);
    // The status is the middle byte of a three-byte answer. A failed or short read gives 0, which
    // a caller can't tell from a status with all bits low.
    if (!r.ok() || r.bytes < 3)
        return 0;
    return static_cast<std::uint8_t>(answer[1]);
}

int LptTestStatusBit(int index, int bit)
{
    if (bit < 0 || bit > 7)
        return 0;
    // LptReadStatus takes the ports' lock itself. Taking it here too would deadlock, since the
    // mutex is not recursive.
    return (LptReadStatus(index) >> bit) & 1;
}

bool LptIsOpen(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    return p && p->open;
}

std::uint8_t LptDataShadow(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    return p ? p->data : 0;
}

std::uint8_t LptControlShadow(int index)
{
    std::lock_guard lock(g_lptMutex);
    LptPort* p = port(index);
    return p ? p->control : 0;
}

bool LptSimulation() { return g_simulation; }

void LptResetAll()
{
    std::lock_guard lock(g_lptMutex);
    for (LptPort& p : g_ports)
        p = LptPort{};
    g_simulation = false;
    g_deviceAccess = false;
}

// --- simulated sensors ---------------------------------------------------------------------------

std::uint8_t GetSimulatedSensorByte(int group)
{
    if (group < 0 || group >= kSimulatedSensorGroups)
        return 0;
    return g_sensors[static_cast<std::size_t>(group)].load();
}

void SetSimulatedSensorByte(int group, std::uint8_t value)
{
    if (group < 0 || group >= kSimulatedSensorGroups)
        return;
    g_sensors[static_cast<std::size_t>(group)].store(value);
}

void ClearSimulatedSensorBytes()
{
    for (auto& cell : g_sensors)
        cell.store(0);
}

void SetSimulatedSensorsAllowed(bool on) { g_sensorsAllowed = on; }
int SimulatedStationUnderSpindle(ICellModel* model) { return stationUnderSpindle(model); }
bool SimulatedSensorsAllowed() { return g_sensorsAllowed; }

// Called with the ports' lock held when it comes from a port routine, so it must not call one
// back. The low four bits select the case and bit 7 carries the on/off level.
void SimulatedPortWrite(int sensor, std::uint8_t byte)
{
    if (!g_sensorsAllowed)
        return;
    ICellModel* model = GetCellModel();
    const int select = byte & 0x0F;
    const bool high = (byte & 0x80) != 0;
    switch (select) {
    case 0: {
        bool tool = false;
        if (model && model->HasChildPart(kToolHolderTag)) {
            tool = true;
        } else {
            // With nothing on the spindle, the station beneath it counts if it still holds its own
            // tool: station 2 is part 303 and must hold part 103. A null model gives -1, which
            // keeps the call below from using it.
            const int s = stationUnderSpindle(model);
            tool = s >= 0 && model->HoldsPart(kFirstStationTag + s, kFirstToolTag + s);
        }
        setSensorBit(0, 0x40, tool);
        break;
    }
    case 1:
        if (sensor == 4)
            setSensorBit(1, 0x40, spindleOutputOn());
        else if (sensor == 5)
            setSensorBit(1, 0x80, stationUnderSpindle(model) >= 0);
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        // Selects 6 to 9 all report in group 4, one bit each. Station 1 is inverted: 0x87 clears
        // bit 0x80 and 0x07 sets it, while 0x86 sets bit 0x40 for station 0.
        static constexpr std::uint8_t kRaised[kStations] = {0x40, 0x80, 0x20, 0x10};
        const int station = select - 6;
        setSensorBit(4, kRaised[station], station == 1 ? !high : high);
        break;
    }
    case 10:
        setSensorBit(5, 0x40, high);
        break;
    default:
        break;
    }
}
