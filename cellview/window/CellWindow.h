#pragma once
// The 3D window joins the control programs: RegisterCellWindow (in main(), before the application starts) makes
// InitInstance install the "&3D Image" commands and the 3D tool bar, the stock set-up command, the 3D channel of
// the core (the cell model the simulated tool-changer sensors read, the tool models rebuilt after tool changes,
// the render switch of the tool blocks, the machine poll's sends) and, with the edition that has it, open the 3D
// window. A program whose cell file is not in its data folder opens none (a trace line says so).
//
// The window that cannot be made shows "Fail to create 3D"; the program then goes on in the edition without the
// 3D window for the rest of the run.
#include "cellview/scene/CCNC3DDoc.h"
#include <functional>

class CWKAV32App;
class CCNC3DFrame;
struct ProgramBuild;

// The names of a program's cell ("ZORMILL", "KAVMILL", "PELROUTER": "<base>.3DC", "<base>1", "<base>TABLE.3DC") and
// whose fixtures it holds.
CellNames CellNamesOf(const ProgramBuild& build);
CellMachine CellMachineOf(const ProgramBuild& build);

void RegisterCellWindow();
void InstallCellWindow(CWKAV32App& app);

// Opens the 3D window (once; later calls show the one made). False when it is not there. At a start the window is
// made and placed at once and its cell loaded once the main window is on screen (CWKAV32App::AfterMainWindowShown).
bool OpenCellWindow(CWKAV32App& app);
// The 3D window's frame of the running program once its cell is loaded, or null.
CCNC3DFrame* CellWindowFrame();
// Work on the 3D scene from any thread, run on the user-interface thread while the caller waits (at once there).
// False when it could not run (the window system has gone).
bool RunOnCellUiThread(const std::function<void()>& work);
