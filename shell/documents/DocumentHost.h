#pragma once
// DocumentHost: the window the program documents run in, as a document sees it. A run asks it which program
// to start where (the run start dialog) and has it drop the 3D window's pending clicks; the main frame is the
// host while it lives, and without one a document does not start a run from its own menu.

#include "shell/base/CurrentInstance.h"

struct RunStartChoice;

class DocumentHost : public CurrentInstance<DocumentHost> {
public:
    // The run start dialog's answer; false when the operator cancelled.
    virtual bool AskRunStart(RunStartChoice& choice) = 0;
    // Clicks on the 3D window that would otherwise be sent once the run started.
    virtual void CancelPending3DClicks() = 0;

protected:
    ~DocumentHost() = default;
};
