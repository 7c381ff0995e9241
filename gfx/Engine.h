#pragma once
// The graphics engine as a whole: opened with a device name before the first window draws and
// closed after the last, and the last error of the calling thread.
//
// Devices: "MSWindows" and "MSWindowsWinG" draw into windows (through gfx/gl); "NullDevice" draws
// nothing, for programs that only model and pick. Scenes, clumps and cameras work whether the
// engine is open or not: opening records the device, closing forgets the textures loaded by name.
#include <string>

namespace gfx {

// Last error codes. Each failing operation of the layer records one for its thread; success
// leaves the code alone (as a system's last error does), so read it right after the failure.
enum : int {
    kErrorNone = 0,
    kErrorBadValue = 1,       // an argument out of range (a size of 0, an unknown device ...)
    kErrorNotOpen = 2,        // closing an engine that is not open
    kErrorOutOfMemory = 3,    // an allocation failed or a size beyond what the layer allocates
    kErrorFileNotFound = 4,   // not found through the shape path, or not readable
    kErrorBadFile = 5,        // a shape or raster file that is malformed
    kErrorModelling = 6,      // a modelled clump that ended without a clump
};

int lastError();
void setLastError(int code);

class Engine {
public:
    // False (last error kErrorBadValue) for a device this layer does not know; opening an open
    // engine again switches it to the new device.
    static bool open(const std::string& device);
    // False (kErrorNotOpen) when the engine was not open.
    static bool close();
    static bool isOpen();
    // The device of the open engine; empty when closed.
    static std::string device();
};

}  // namespace gfx
