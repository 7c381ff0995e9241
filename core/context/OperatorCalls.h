// The machine context's calls to the operator: made from the run thread or the user-interface thread,
// they reach the windows only through the operator interface.
#pragma once

struct MachineContext;

// Message 1235: the tool-changer stations changed.
void NotifyToolStationsChanged();
