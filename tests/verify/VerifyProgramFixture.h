#pragma once
// A control program started on a ShellRig in simulation, for the verification windows' tests: the program's own
// operator carries the run's messages and each box's text is kept (answered as by default), and a run starts at
// line 1 without asking. After the test a run still going is stopped, the program ends and the rig's operator is
// back.
//
//   rig = std::make_unique<ShellRig>(ProgramId::Zormill, 1);
//   rig->WriteProgramIni("Verify", "SpeedIndex", "12");
//   ASSERT_NO_FATAL_FAILURE(StartProgram(QSize(1024, 768)));
#include <gtest/gtest.h>

#include <QSize>

#include <memory>
#include <string>
#include <vector>

#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/documents/CDlgRunStart.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

class VerifyProgramFixture : public ::testing::Test {
protected:
    // The program of the rig (made, with its settings written, by the test) started and its main window shown at
    // the size given.
    void StartProgram(const QSize& size)
    {
        app = rig->Started();
        ASSERT_NE(app, nullptr);
        SetOperator(app->Operator());
        app->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return DefaultAnswer(box);
        });
        frame = app->MainFrame();
        frame->runStartAnswer = [](RunStartChoice& choice) {
            choice.startLine = 1;
            return true;
        };
        frame->resize(size);
        frame->show();
    }
    void TearDown() override
    {
        if (!app) return;
        if (IsRunInProgress()) StopRun(app->Control()->Context());
        PumpUntil([] { return !IsRunInProgress(); });
        app->ExitInstance();
        SetOperator(&rig->op);
    }

    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    std::vector<std::string> boxes;
};
