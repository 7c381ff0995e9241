#pragma once
// A mill (Zormill unless named) started in simulation with the edition that shows the 3D cell, on a temporary
// installation that holds the 3D control's shapes beside the program and the program's cell in the data folder; message boxes are kept
// and answered with their default button (or the answers queued).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

class CCNC3DFrame;
class QWidget;
class CMainFrame;
struct MachineContext;

namespace gfx {
class Clump;
}
namespace sim3d {
struct SimContext;
}

class CellWindowFixture : public ::testing::Test {
protected:
    void TearDown() override;
    // The installation, the settings ("Graphic"/"Verify" keys and the like), then the start. Every program's
    // installation has its cell.
    void Install(ProgramId program = ProgramId::Zormill, int edition = 1);
    void RemoveInstalledCell(ProgramId program, int edition);
    void Setting(const std::string& section, const std::string& key, const std::string& value);
    void Start();

    // Tool 1 of the tool library, made as long as the reference tool (so that Z 0 stays Z 0), made current by a
    // tool block ("T1") run to its end.
    void SelectEndMill();
    // A program run from its own file through the Program menu; true when it started.
    bool RunProgram(const std::string& text);
    // Until the run has ended (a generous bound: simulated runs take their real time).
    bool WaitForRunEnd();
    std::vector<std::string> BoxTexts() const;

    // With WKAV_SCREENSHOTS naming a folder, the widget is written there as <name>.png.
    static void Shoot(QWidget* widget, const std::string& name);

    CCNC3DFrame* Frame() const;
    gfx::Clump* Part(int tag) const;
    sim3d::SimContext& Cell() const;

    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    MachineContext* context = nullptr;
    std::deque<int> answers;
    std::vector<MessageBoxRequest> boxes;
};
