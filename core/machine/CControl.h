// The owner of the machine context: creates it with the application, frees it at exit, and carries the
// operations of the shell that act on the context as a whole (units, coordinate systems, zeroing, the
// position clients, the program of the run, the tool state kept across sessions).
#pragma once

#include <memory>

#include "core/context/MachineContext.h"

class CControl {
public:
    CControl();
    ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    MachineContext* Context() const { return context_.get(); }

    // Switches the units when they differ from `inch`, or always with `force`.
    void SetInchMode(bool inch, bool force);
    // Makes system n current (0 machine, 1..6 G54..G59, 7 and up user systems) and publishes it.
    void SelectCoordSystem(int n);
    // The current position becomes zero in program coordinates (through the G92 offset).
    // Every axis's work position becomes 0; false when the machine's position cannot be read.
    bool ZeroAllAxes();
    // Publishes everything the position clients show.
    void RefreshClients();
    // Makes the run's program text read the document (its title becomes the program name).
    int AttachProgram(void* document);
    // Writes ("save") or reads back the current tool and, with a tool changer, the station tools.
    void SaveToolState(bool save);

private:
    std::unique_ptr<MachineContext> context_;
};
