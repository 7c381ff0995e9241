#pragma once
// IRunDocument: what the run control needs of the NC document being run or estimated. The shell's document
// implements it on its user-interface thread; tests use RecordingDocument (core/testing/RecordingDocument.h).
// Its text reaches the engine through the context's program text (CControl::AttachProgram), not through here.

#include <string>

class IRunDocument {
public:
    virtual ~IRunDocument() = default;

    // The name shown in "Running '%s'" and the other status texts.
    virtual std::string Name() const = 0;
    // Saves the modified documents first when the preferences "AutoSave" or "SaveBeforeRun" ask for it; false
    // when saving failed (the run is then cancelled). True when nothing had to be saved.
    virtual bool SaveBeforeRun() = 0;
    // Locked while a run or an estimate uses the document.
    virtual void SetInUse(bool inUse) = 0;
    // The editor selects the position where a run stopped on an error (0-based line and column).
    virtual void SelectErrorPosition(int line, int column) = 0;
};
