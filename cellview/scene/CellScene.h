#pragma once
// CellScene: the program's own models in the 3D control's scene, built under the machine model object
// (MachineModelClump) after each load of the cell: the vise or the step clamps that hold the part, the workpiece
// (a plain block or the cuttable stock mesh) on its spacer, the tool models in the spindle and the tool-changer
// stations, and the spindle speed knob. The machine object's record tells the control's cut which tool cuts and
// which mesh is the stock.
//
// Lengths in the scene are metres with y up: inch settings times 0.0254, the "Graphic" offsets (mm) times
// 0.001, angles in degrees about the vertical axis; a stock (length, width, height) becomes a block of length
// along x, height along y and width along z. Every builder ends quietly where a part it needs is missing.
//
// Runs on the user-interface thread (the scene is the 3D control's). The settings come from the program INI.
#include "gfx/Clump.h"

#include <cstdint>
#include <filesystem>
#include <functional>

struct MachineContext;

namespace sim3d {
struct WyObjectData;
}

// The machine model object of the 3D window's scene (its clump's handle), set at every load of the cell; 0 none.
void SetMachineModelClump(std::uint32_t handle);
std::uint32_t MachineModelClumpHandle();
gfx::Clump* MachineModelClump();

class CellScene {
public:
    CellScene(std::filesystem::path programIni, int edition, MachineContext* context);

    // The scene's machine object (null: every builder does nothing) and the edition (0: no 3D models at all).
    void SetMachine(gfx::Clump* machine) { machine_ = machine ? machine->handle() : 0; }
    gfx::Clump* Machine() const { return gfx::Clump::fromHandle(machine_); }
    void SetEdition(int edition) { edition_ = edition; }
    int Edition() const { return edition_; }
    const std::filesystem::path& ProgramIni() const { return programIni_; }

    // What the 3D window's frame keeps: whether the workpiece is shown, and the note that the scene is ready.
    std::function<bool()> workpieceShown;
    std::function<void()> sceneReady;
    // Redraws the scene ("RENDER"); null: nothing.
    std::function<void()> render;

    // The vise object (tag 200) with the vise or the clamps on the table; 1 when a vise object was made.
    int BuildViseModels();
    void BuildClampModels(gfx::Clump* table);
    void BuildManualViseClamps(gfx::Clump* table, float viseX, float angle);
    // Workpiece (400) and spacer (401) in the vise object; the flag goes to the verify-reset program.
    void SetupVerifyScene(int resetFlag);
    // The tool models of the stations (with the tool changer) or of the spindle, and the record's tool fields;
    // 1 when built.
    int BuildToolModel();
    // BuildToolModel, then the holder of the station in use into the spindle and the one there back.
    void PlaceToolModels();
    void ShowWorkpiece(bool show);
    // What the cut has taken from the workpiece, cubic inches: 0 for a plain block, which is never cut.
    double RemovedStockVolume() const;
    // The knob turned to the percentage: 0 and 100 show 60 degrees and become 0 with the flag set.
    void TurnSpeedKnob(int& percentage, int& flag);

    // The outside verify-reset program does not exist here: its start and stop are trace lines.
    static void RunVerifyReset(bool start, int flag);

private:
    sim3d::WyObjectData* Record() const;
    gfx::Clump* Find(int tag) const;

    std::filesystem::path programIni_;
    int edition_;
    MachineContext* context_;
    std::uint32_t machine_ = 0;
};

// A holder moved to a new parent, keeping only its place: its joint becomes the translation to the world
// position of vertex 1 of the marker, seen from the new parent.
void MoveToMarker(gfx::Clump& part, gfx::Clump& newParent, const gfx::Clump& marker);
// The joint's turn about the vertical axis replaced by `degrees`; its place is kept.
void SetHeading(gfx::Clump& part, float degrees);
