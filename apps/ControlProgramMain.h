#pragma once
// The main() of a control program: the Qt application, the program's application object, its start-up,
// the message loop and its shut-down.

#include "shell/ProgramBuild.h"

int RunControlProgram(ProgramId program, int argc, char** argv);
