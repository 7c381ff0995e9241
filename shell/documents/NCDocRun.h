#pragma once
// The program documents' side of a run that is not one document's: the editor of the running program
// follows the line the engine is at, and a document that closes takes its editor away from the engine.

class CNCDoc;

// Adds (or removes) the listener that moves the running program's caret to the running line.
void InstallProgramViewListener(bool install);
// A document that closes while its text is the engine's program: the engine keeps the snapshot it has
// and lets go of the editor.
void ReleaseAttachedDocument(CNCDoc* document);
