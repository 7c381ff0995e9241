#pragma once
// RenumberDocument: the Renumber command of a program window: options asked, the editor's text read
// through the engine's program text, rewritten into "TEMP.000" of the data folder and loaded back when
// anything changed.

#include <functional>

#include "shell/editor/Renumber.h"

class CNCDoc;

// True when the options were confirmed (whatever the renumbering then did). ask replaces the dialog.
bool RenumberDocument(CNCDoc* document, const std::function<bool(RenumberOptions&)>& ask);
