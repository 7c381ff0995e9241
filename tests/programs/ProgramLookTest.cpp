// Each control program started as a new user starts it, on the build tree's installation, at 1280 x 1024
// under a virtual X server: it opens a sample, every tool-bar button shows a picture with its text as
// tip, no control is labelled with a bare number, the editor's font is readable, and nothing warns at
// start. With WKAV_SCREENSHOTS naming a folder, the windows and dialogs are written there as PNGs
// (scripts/screenshots.sh does that for docs/screenshots).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "apps/ControlProgramMain.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CTipDlg.h"
#include "shell/app/CWKAV32App.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CDlgFindReplace.h"
#include "shell/editor/EditorControl.h"
#include "shell/settings/CDlgRestore.h"
#include "shell/settings/CDlgSaveDefault.h"
#include "tests/programs/BarsFit.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"
#include "verify/mill/SolidEngine.h"
#include "verify/mill/ui/CVerifyFrame.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("programs_tests"));

QString ShotFolder()
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    return folder ? QString::fromLocal8Bit(folder) : QString();
}

void Shoot(QWidget* widget, const QString& name)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty() || !widget) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget->grab().save(folder + "/" + name + ".png");
}

// The whole screen: the main window with its floating windows.
void ShootScreen(const QString& name)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

void ShootDialog(QWidget* dialog, const QString& name)
{
    dialog->show();
    dialog->adjustSize();
    Shoot(dialog, name);
    dialog->hide();
}

struct Program {
    ProgramId id;
    const char* file;  // the picture's name
};

class ProgramLook : public FirstStartFixture<::testing::TestWithParam<Program>> {
protected:
    ProgramLook() : FirstStartFixture("programlook") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        SolidEngine::SetLibraryPath((env_.programFolder / "libpreview.so").string());
    }
};

TEST_P(ProgramLook, FirstStartLooksFinished)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().id));
    CMainFrame* frame = app_->MainFrame();
    // A new user sees no warning at start (the first start's own notice aside).
    for (const MessageBoxRequest& box : op_.Boxes())
        EXPECT_EQ(box.text, "The initialization was finished successfully!");
    // The lathes machine with their two axes, Z and X; the mills with X, Y and Z.
    const MachineContext* machine = app_->Control()->Context();
    EXPECT_EQ(std::string(machine->axisLetters), ProgramBuildOf(GetParam().id).lathe ? "ZX" : "XYZ");

    // Each kind of machine has its own samples: the mills a pocket, the lathes a turned part.
    const bool lathe = ProgramBuildOf(GetParam().id).lathe;
    const auto samples = app_->DocumentsFolder() / "Samples";
    EXPECT_NE(std::filesystem::exists(samples / "pocket.nc"), lathe);
    EXPECT_EQ(std::filesystem::exists(samples / "lathe-turn.nc"), lathe);
    const auto sample = samples / (lathe ? "lathe-turn.nc" : "pocket.nc");
    ASSERT_TRUE(std::filesystem::exists(sample)) << sample;
    CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(sample);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();

    // The editor's font: a readable size on this screen.
    const QFontInfo font(window->Editor()->font());
    EXPECT_GE(font.pointSizeF(), 9.0) << font.family().toStdString() << " " << font.pixelSize() << " px";

    // Every tool-bar button shows a picture, its text as tip.
    const QRegularExpression bareNumber("^[0-9]+$");
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_FALSE(action->icon().isNull());
            EXPECT_FALSE(action->toolTip().isEmpty());
            EXPECT_FALSE(bareNumber.match(action->text().remove('&')).hasMatch());
        }
    }
    // No control labelled with a bare number (placeholders that pictures have replaced are gone first).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QAbstractButton* button : frame->findChildren<QAbstractButton*>())
        EXPECT_FALSE(bareNumber.match(button->text().remove(QChar(0x26))).hasMatch())
            << button->text().toStdString() << " in " << button->parentWidget()->metaObject()->className() << " "
            << button->parentWidget()->objectName().toStdString() << " " << button->toolTip().toStdString();
    for (QAction* action : frame->menuBar()->actions())
        EXPECT_FALSE(bareNumber.match(action->text().remove('&')).hasMatch()) << action->text().toStdString();

    // The tip of the day shows a tip of the installed file.
    {
        CTipDlg tips(app_->ProgramFolder(), *app_->Profile(), frame);
        EXPECT_NE(tips.TipText(), "Tips file does not exist in the prescribed directory");
        EXPECT_FALSE(tips.TipText().isEmpty());
        if (GetParam().id == ProgramId::Zormill) {
            tips.show();
            Shoot(&tips, "tip-of-the-day");
        }
    }

    frame->Commands().UpdateAll();
    frame->UpdateStatusPanes();
    ShootScreen(GetParam().file);

    if (GetParam().id != ProgramId::Zormill || ShotFolder().isEmpty()) return;
    // The dialogs of the editor and of the settings, at their own size; the main window at 1024 x 768.
    window->Editor()->setSelection(6, 0, 6, 2);
    ShootDialog(window->ShowFindDialog(false), "find");
    ShootDialog(window->ShowFindDialog(true), "replace");
    CDlgSaveDefault save({}, true, frame);
    ShootDialog(&save, "save-defaults");
    CDlgRestore restore({}, true, frame);
    ShootDialog(&restore, "restore-defaults");
    std::unique_ptr<QMenu> menu(window->Editor()->BuildContextMenu(frame));
    frame->Commands().UpdateAll();
    menu->popup(frame->mapToGlobal(QPoint(200, 200)));
    Shoot(menu.get(), "editor-menu");
    menu->hide();
    frame->showNormal();
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    frame->SetScreen(kPreparationScreen);
    Shoot(frame, "zormill-1024x768");
}

// Every program lays out its bars from a first start inside the client area, none over another and none smaller
// than its face, on each screen the Window menu offers, on the test's screen and on a 1024 x 768 one. The mills and
// the router dock the position window at the right edge (a maximised 3D window stays beside it); the lathes keep
// theirs at the top right corner with the jog bar under it.
TEST_P(ProgramLook, TheBarsFitTheWindowWithoutOverlapping)
{
    app_ = std::make_unique<CWKAV32App>(ProgramBuildOf(GetParam().id), env_);
    app_->connectionChoice = [] { return int(kCtlInitSimulate); };
    ASSERT_TRUE(app_->InitApplication());
    ASSERT_TRUE(app_->InitInstance({"-MT"}));
    app_->FinishStartupWork();
    CMainFrame* frame = app_->MainFrame();

    CDockFloat* position = frame->DockingBar(CMainFrame::Docking::Position);
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->IsBarVisible());
    const bool lathe = ProgramBuildOf(GetParam().id).lathe;
    if (!lathe) {
        EXPECT_TRUE(position->IsDocked());
        EXPECT_EQ(position->DockBarId(), kDockBarRight);
    }
    // The Run screen of the lathes shows the panel and Machine Info only.
    const struct {
        const char* name;
        ScreenType type;
        std::size_t bars;
    } screens[] = {{"Preparation", kPreparationScreen, 3}, {"Run And Edit", kRunAndEditScreen, 3}, {"Run", kRunScreen, 2}};
    for (const QSize size : {frame->screen()->availableGeometry().size(), QSize(1024, 768)}) {
        frame->setGeometry(QRect(frame->screen()->availableGeometry().topLeft(), size));
        QCoreApplication::processEvents();
        for (const auto& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + " screen at " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            frame->SetScreen(screen.type);
            QCoreApplication::processEvents();
            EXPECT_GE(ExpectFloatingBarsFit(*frame), screen.bars);
            ExpectLogoAndCellWindowFit(*frame);
        }
    }
    frame->setGeometry(frame->screen()->availableGeometry());
    frame->SetScreen(kPreparationScreen);
    QCoreApplication::processEvents();
    // Maximised, the 3D window stays left of the position window.
    if (QMdiSubWindow* graphic = lathe ? nullptr : frame->GraphicFrame()) {
        graphic->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_LT(graphic->mapToGlobal(graphic->rect().topRight()).x(), position->mapToGlobal(QPoint(0, 0)).x());
    }
    if (GetParam().id == ProgramId::Zorlathe) ShootScreen("zorlathe-first-start-layout");
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramLook,
                         ::testing::Values(Program{ProgramId::Zormill, "zormill"}, Program{ProgramId::Kavmill, "kavmill"},
                                           Program{ProgramId::Pelrouter, "pelrouter"},
                                           Program{ProgramId::Zorlathe, "zorlathe"},
                                           Program{ProgramId::Kavlathe, "kavlathe"}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
