/*
 * Runs the shared control program start-up as Zorlathe, returning its result.
 */
#include "apps/ControlProgramMain.h"

int main(int argc, char** argv)
{
    return RunControlProgram(ProgramId::Zorlathe, argc, argv);
}
