// The motion card behind a control program: without a card On-Line Mode says it cannot connect and offers Retry,
// Simulate and Exit; a card found through sysfs is the one the machine starts with; the emulated card lets a
// program run on the stepper controller from the Program menu, its pulses followed by the position window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <fstream>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "driver/emulated/EmulatedCard.h"
#include "shell/app/CDlgCtlInit.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/MotionCardSetup.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CWndPosView.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "tests/support/EventPump.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

bool PumpUntil(const std::function<bool()>& condition, int limitMs = 30000)
{
    return PumpEventsUntil(condition, limitMs);
}

TEST(MotionCard, WithoutACardOnLineModeCannotConnectAndOffersRetrySimulateExit)
{
    TestApplication();
    ShellRig rig;
    rig.env.sysfsRoot = (rig.root / "sys-without-card").string();
    auto app = rig.App();
    app->connectionChoice = nullptr;   // the real box
    std::vector<std::string> boxesBefore;
    QStringList buttons;
    QString title;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once the connection box is open: what came before it, and what it offers.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<CDlgCtlInit*>(w); box && box->isVisible()) {
                watch.stop();
                boxesBefore = rig.BoxTexts();
                title = box->windowTitle();
                for (QPushButton* b : box->findChildren<QPushButton*>()) buttons << b->text();
                box->done(kCtlInitExit);
            }
    });
    watch.start(20);
    ASSERT_TRUE(app->InitApplication());
    EXPECT_FALSE(app->InitInstance({}));
    watch.stop();
    ASSERT_FALSE(boxesBefore.empty());
    EXPECT_EQ(boxesBefore.back().rfind("Unable to connect to PCI Interface card.", 0), 0u) << boxesBefore.back();
    EXPECT_EQ(title, "Error Initializing Control");
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Exit", "&Retry", "&Simulate"}));
    // The program INI got a ramp table: with a card the machine start would have reached it.
    EXPECT_EQ(rig.ReadProgramIni("Settings", "RampTable"), "1 2 4 7 11 16 24 35 50 80");
    app->ExitInstance();
}

TEST(MotionCard, TheEmulatedCardRunsAProgramOnTheStepperControllerFromTheProgramMenu)
{
    TestApplication();
    ShellRig rig;
    rig.env.emulatedCard = true;
    auto app = rig.Started({});
    ASSERT_NE(app, nullptr) << (rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
    MachineContext* context = app->Control()->Context();
    EXPECT_EQ(context->controllerType, 1);   // the stepper controller, on the card
    CMainFrame* frame = app->MainFrame();
    EXPECT_TRUE(frame->windowTitle().endsWith(" - Emulated Motion Card")) << frame->windowTitle().toStdString();
    ASSERT_NE(app->MotionCard()->EmulatedCard(), nullptr);
    emu::EmulatedCard& card = *app->MotionCard()->EmulatedCard();

    SetOperator(app->Operator());
    std::vector<std::string> boxes;
    app->Operator()->SetMessageBoxAnswerer([&](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return DefaultAnswer(box);
    });
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
    const auto path = rig.root / "PART.NC";
    std::ofstream(path, std::ios::binary) << "G90 G1 X0.5 Y-0.25 F60\nG0 Z-0.1\nM30\n";
    ASSERT_NE(frame->OpenDocumentFile(path), nullptr);
    // The card's own start-up test steps the counters too: the program's steps count from here.
    const std::int64_t before[3] = {card.StepPosition(0), card.StepPosition(1), card.StepPosition(2)};
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Normal Program Stop");
    // 4000 steps an inch on every axis: the card let exactly the program's steps through.
    EXPECT_EQ(card.StepPosition(0) - before[0], 2000);
    EXPECT_EQ(card.StepPosition(1) - before[1], -1000);
    EXPECT_EQ(card.StepPosition(2) - before[2], -400);
    // The position window shows where the pulses took the machine.
    CWndPosView* view = frame->PositionView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return view->RowText(0).find("0.5000") != std::string::npos; }))
        << view->RowText(0);
    EXPECT_TRUE(PumpUntil([&] { return view->RowText(1).find("-0.2500") != std::string::npos; }))
        << view->RowText(1);
    SetOperator(&rig.op);
    app->ExitInstance();
}

}  // namespace
