#pragma once
// The mill's cell opened headless as the 3D window opens it, with the program's settings in the data folder
// (the test's folder) and a simulated machine with a small tool library.
#include "tests/cellsim/MillCellTest.h"

#include "cellview/scene/CellScene.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/TestController.h"
#include "core/machine/CTool.h"
#include "core/machine/CToolLibrary.h"
#include "core/testing/RecordingOperator.h"

#include "platform/Profile.h"

#include <memory>
#include <string>

namespace cellscene {

class CellSceneRig : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        RegisterTestController();
        context.clock = &machineClock;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        context.controllerType = 3;
        library.SetToolCount(21);
        library.SetShaftHeight(1);
        library.GetTool(1).Set(kToolEndMill, "HSS", "T1", 0.25, 0, 0.5, 1, 2, 0, 0);
        library.GetTool(2).Set(kToolBullMill, "HSS", "T2", 0.5, 0, 1.25, 2, 2, 0.0625, 0);
        library.GetTool(3).Set(kToolTaperedEndMill, "HSS", "T3", 0.125, 0, 1.5, 3, 2, 10, 0.375);
        library.UpdateShaftHeight();
        SetActiveToolLibrary(&library);
        SetOperator(&op);
        ini = folder / "ZORMILL.INI";
    }
    void TearDown() override
    {
        scene.reset();
        SetOperator(nullptr);
        SetActiveToolLibrary(nullptr);
        SetMachineModelClump(0);
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
        MillCell::TearDown();
    }

    // A program INI setting.
    void Set(const std::string& section, const std::string& key, const std::string& value)
    {
        plat::Profile(ini).WriteString(section, key, value);
    }
    // The cell opened and a scene over its machine object.
    CellScene& OpenScene()
    {
        openCell();
        scene = std::make_unique<CellScene>(ini, 1, &context);
        scene->SetMachine(machine());
        SetMachineModelClump(machine()->handle());
        return *scene;
    }

    plat::VirtualClock machineClock{plat::VirtualClock::Mode::AutoAdvance};
    MachineContext context;
    CToolLibrary library;
    RecordingOperator op;
    std::filesystem::path ini;
    std::unique_ptr<CellScene> scene;
};

}  // namespace cellscene
