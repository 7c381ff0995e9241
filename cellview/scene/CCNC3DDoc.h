#pragma once
// CCNC3DDoc: the 3D window's document. It owns the window's 3D control (through the control's dispatch
// interface), the cell scene with the program's models, and the window's flags (cut-away, building shown, the
// spindle speed percentage the knob shows). Open starts the control in the cell-simulation mode and prepares the
// cell: Init3DControl writes the cell file, loads the cell and builds every model (also at each work-cell reset).
//
//   CCNC3DDoc doc(environment);
//   doc.SetControl(&control, mainView, {extraView1, extraView2});
//   if (!doc.Open()) ...;            // "Fail to init 3D" was shown
#include "cellview/scene/CellFile.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/LatheScene.h"

#include "sim3d/control/Wy3DSimCtrl.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

struct MachineContext;

// Whose cell the document holds: each builds its own fixtures on its machine model.
enum class CellMachine { Zormill, Kavmill, Router };

// Where the document finds its program's settings, cell and machine.
struct Cell3DEnvironment {
    std::filesystem::path dataFolder;  // the cell file and the program INI are here
    std::string programIni;            // "ZORMILL.INI"
    CellNames names;                   // "ZORMILL": "ZORMILL.3DC", "ZORMILL1"
    MachineContext* context = nullptr;
    int edition = 1;
    CellMachine machine = CellMachine::Zormill;
};

class CCNC3DDoc {
public:
    explicit CCNC3DDoc(Cell3DEnvironment environment);
    ~CCNC3DDoc();

    // The control, the window that hosts it (the main view) and the extra camera views.
    void SetControl(sim3d::CWy3DSimCtrl* control, sim3d::WindowId mainView, std::vector<sim3d::WindowId> extraViews);
    sim3d::CWy3DSimCtrl* Control() const { return control_; }
    sim3d::WindowId MainView() const { return mainView_; }
    const std::vector<sim3d::WindowId>& ExtraViews() const { return extraViews_; }

    // Opens the control's render window (mode 4, no layout yet), makes it the target of the host commands,
    // gives it the extra views and prepares the cell. 0 after "Fail to init 3D".
    int Open();
    int Init3DControl();
    // True while Init3DControl places the machine where the controller keeps it, right after the cell was loaded:
    // the cell's replies to that placement come before it returns.
    bool PlacingMachine() const { return placingMachine_; }
    // The spindle speed dialog on the percentage; the knob is turned whatever the dialog's answer.
    void EditSpindleSpeed();
    // The dialog that edits the percentage (true: OK); none: the percentage stays.
    std::function<bool(int& percentage)> spindleSpeedDialog;

    CellScene& Scene() { return scene_; }
    // The lathe's scene (Zorlathe, Kavlathe); null for the mills.
    LatheScene* Lathe() { return lathe_.get(); }
    // "Reset Part": the stock built again (the mill's workpiece and spacer, the lathe's stock).
    void ResetPart();
    const Cell3DEnvironment& Environment() const { return env_; }
    std::filesystem::path CellFilePath() const { return env_.dataFolder / env_.names.CellFile(); }
    std::filesystem::path ProgramIniPath() const { return env_.dataFolder / env_.programIni; }

    bool CutAway() const { return cutAway_; }
    void SetCutAway(bool on);
    bool BuildingShown() const { return buildingShown_; }
    // Shows or hides the building: "ShowBuilding" and "FloorSize" (10 x 10, or 0 x 0) in the cell file.
    void SetBuildingShown(bool shown);
    int SpindlePercentage() const { return spindlePercentage_; }
    // A texture ("Floor", "Backdrop" or "Wall") chosen: its path kept in the cell file as "<name>Texture", the
    // file (from the control's "Textures/<name>" folder) shown.
    void SetTexture(const std::string& name, const std::string& path);

    // Writes the workpiece as a shape file standing on its origin; it stays where it was in the scene. False
    // when there is no workpiece or the file cannot be written.
    bool SaveWorkpiece(const std::filesystem::path& file);
    // Reset Workcell: the cell written, loaded and built again, around the verify-reset program.
    void ResetWorkcell();
    // The Kavmill's two-position part: its state, and a click on it (parts 23 and 24) that turns it over.
    int ToggleState() const { return toggle_; }
    void ClickToggle();

private:
    // The lathe's models after the cell is loaded: chuck, stock, tool post or turret, tailstock.
    void BuildLatheModels();

    Cell3DEnvironment env_;
    CellScene scene_;
    std::unique_ptr<LatheScene> lathe_;
    sim3d::CWy3DSimCtrl* control_ = nullptr;
    sim3d::WindowId renderWindow_ = sim3d::kNoWindow;  // the one Open made the commands' target
    sim3d::WindowId mainView_ = sim3d::kNoWindow;
    std::vector<sim3d::WindowId> extraViews_;
    bool cutAway_ = false;
    bool buildingShown_ = false;
    int spindlePercentage_ = 100;
    int knobFlag_ = 0;
    int toggle_ = 0;
    bool placingMachine_ = false;
};
