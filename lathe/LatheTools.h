#pragma once
// The lathe tool library as the machine context sees it: the routines the turret, the interpreter and the
// machine context call (the context's tool data answer through them once RegisterLatheToolRoutines ran), the
// library's start-up load and its save at exit, and the data side of the operator's "Setup Library..." command.
//
// The routines run on the run thread: a library call that fails is answered as by an empty library (the
// reference tool alone), never by an exception.

#include <filesystem>
#include <string>

class CTToolLibrary;
struct MachineContext;

// The library the routines read (null: none, an empty library). The caller keeps it alive while it is in use.
void SetLatheToolLibrary(CTToolLibrary* library);
CTToolLibrary* GetLatheToolLibrary();
// Makes the machine context's tool data (IsToolDefined, GetToolStation, GetToolOffsetVector, the tool count)
// those of the lathe tool library.
void RegisterLatheToolRoutines();

// The largest tool number (the library's count - 1).
int GetLatheToolCount();
// 0 when n is not below the count, else whether tool n is defined.
int IsLatheToolDefined(int n);
// 0 for tool 0; otherwise the tool's turret station - 1 (-1: the tool has no station, or no such tool).
int GetToolStationIndex(int n);
// {offset of axis 0, offset of axis 1, 0, 0}; zeros for a tool not below the count.
void GetLatheToolOffsetVector(int n, double out[4]);

// 1 when tool n is defined and the control compensates its nose radius (Machine Info shows "TRC", else "TSC").
int IsLatheToolRadiusCompensated(int n);

// The 3D cell's tool models built again from the library and the current tool, by the routine the lathe cell
// installs; nothing happens until it does.
void SetLatheToolModelsBuilder(void (*rebuild)(MachineContext* context));
void RebuildLatheToolModels3D(MachineContext* context);

// "Select Tool" without a turret: tool n becomes the current tool, the offsets follow it and the 3D cell shows it.
// False (and nothing changed) when n is not a defined tool.
bool SelectLatheToolForUse(MachineContext* context, int n);

inline constexpr const char* kToolLibraryLoadError =
    "Error loading tool library.\nYou should verify the tool definitions before running a program.";

// Start-up: the library is made when the handle has none, loaded from the program INI, and told that INI as its
// profile file. A failure shows kToolLibraryLoadError and start-up goes on; false then.
bool StartLatheToolLibrary(CTToolLibrary& library, const std::filesystem::path& programIni);
// Exit: a library that was changed is saved to the program INI. False when that save failed.
bool SaveLatheToolLibraryAtExit(CTToolLibrary& library, const std::filesystem::path& programIni);

// Measuring a tool's offsets. The Position window reads an axis as the machine position less the offsets in force:
// the work offset (the coordinate system's row and G92) and the offset of the tool in use. A tool's offset is thus
// the machine position, less the work offset, at which its tip stands at the program's zero: a tool that reaches
// further towards the chuck (Z) or the axis (X) than the reference tool has a larger offset by as much.
//
// The Position window's reading, with the offsets summed as the context puts them in force.
double LatheShownPosition(double machine, double work, double toolInUse);
// The offset of the tool whose tip touches the stock where the Position window reads `shown` with `toolInUse` in
// force: on axis 0 (Z) at `touched`, the Z of the face or shoulder; on axis 1 (X) on a diameter `touched`, which
// puts the tip at half of it (X counts the radius, from the spindle's axis). It does not depend on the tool in
// use, nor on the offset the tool had, so that the same place always gives the same offset; with that offset in
// force the Position window reads the touched place. Kept to a trillionth, as the work offsets are, so that a
// second measurement at the same place gives the same number and not one a last bit off.
double LatheMeasuredOffset(int axis, double shown, double toolInUse, double touched);

// "Setup Library...": the editor gets the positions of the two axes as the Position window shows them
// (LatheShownPosition with the current tool's offsets) and the program's units. A cancelled editor changes nothing.
// Afterwards a current tool that is no longer defined is dropped, the turret's stations are checked against the
// library, the offsets are applied, the 3D tool models are built again, and when the current tool changed the
// operator is told (kCurrentToolChanged).
struct LibraryEditResult {
    bool cancelled = false;
    bool currentToolChanged = false;
};
LibraryEditResult EditLatheToolLibrary(MachineContext* context, void* owner);
inline constexpr const char* kCurrentToolChanged =
    "The current tool has changed.  This is either because you have made the tool UNDEFINED,\nor, if using an ATC, "
    "you have changed the tool's station.\n\nYou should use the 'Select Tool' or 'Configure ATC' command to "
    "indicate which tool is now current.";
