/*
 * Runs the shared control program start-up as Zormill, returning its result.
 */
#include "apps/ControlProgramMain.h"

int main(int argc, char** argv)
{
    return RunControlProgram(ProgramId::Zormill, argc, argv);
}
