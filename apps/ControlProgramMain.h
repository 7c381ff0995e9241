#pragma once
// The main() of a control program: the Qt application, the program's application object, its start-up,
// the message loop and its shut-down.

#include "shell/base/ProgramBuild.h"

int RunControlProgram(ProgramId program, int argc, char** argv);

// The windows and dialogs a program offers beside its main frame (the verification and 3D windows, the set-up
// and settings dialogs), registered with the shell before the application object starts.
void RegisterProgramParts();
