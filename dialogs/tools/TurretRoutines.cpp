/*
 * Answers the turret's questions with modal dialogs and brackets the homing lines with a begin and
 * an end call. InstallTurretDialogs hands the callbacks over; the one for an open dialog turns
 * true into BeginTurretHoming and false into EndTurretHoming. These two share one static
 * HomingState and must come in pairs, since nested calls are counted and the outermost pair alone
 * sets and undoes the wizard flag and the quit guard.
 */
#include "dialogs/tools/TurretRoutines.h"

#include <QApplication>
#include <QPointer>
#include <memory>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/engine/BlockHandlers.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CDlgTurretSetHome.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "shell/app/CWKAV32App.h"

namespace {

// A modal window already open comes first, so that the new dialog stacks above it. With no active
// window the result is null and the dialog has no parent.
QWidget* TurretDialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A quit asked for while the homing lines run: the turret's motion is stopped and the quit held back, then made
// once the lines have ended, so that the program never ends with the turret still turning.
class HomingQuitGuard final : public QObject {
public:
    explicit HomingQuitGuard(MachineContext* context) : context_(context) { qApp->installEventFilter(this); }
    ~HomingQuitGuard() override
    {
        qApp->removeEventFilter(this);
        // Posted, not sent: the event loop delivers the quit later, when this filter is gone and
        // cannot swallow it again.
        if (quitAsked_) QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            // The first request stops the run; further ones are swallowed without a second stop
            // and merge into the one quit made at the end.
            if (!quitAsked_ && context_ && IsRunInProgress()) StopRun(context_);
            quitAsked_ = true;
            return true;
        }
        return false;
    }

private:
    MachineContext* context_;
    bool quitAsked_ = false;
};

struct HomingState {
    std::unique_ptr<HomingQuitGuard> guard;
    bool wizardWasOpen = false;
    int depth = 0;
};

HomingState& Homing()
{
    static HomingState state;
    return state;
}

}  // namespace

void BeginTurretHoming(CWKAV32App& app)
{
    HomingState& h = Homing();
    if (h.depth++ > 0) return;
    // Read before the flag is set below, so that the end call leaves it alone when a wizard had
    // set it already.
    h.wizardWasOpen = app.AppFlags() & kAppWizardOpen;
    app.SetAppFlags(kAppWizardOpen);
    h.guard = std::make_unique<HomingQuitGuard>(app.Control() ? app.Control()->Context() : nullptr);
}

void EndTurretHoming(CWKAV32App& app)
{
    HomingState& h = Homing();
    // An end without a begin is ignored, so the depth cannot fall below 0.
    if (h.depth == 0 || --h.depth > 0) return;
    if (!h.wizardWasOpen) app.ClearAppFlags(kAppWizardOpen);
    h.guard.reset();
}

void RebuildTurretToolModels(MachineContext* context)
{
    if (auto rebuild = Seams().rebuildToolModel; rebuild && context) rebuild(context, context->currentTool.load());
}

int ShowSetTurretHome(int station)
{
    CDlgTurretSetHome dialog(station, TurretDialogParent());
    return dialog.Run();
}

bool ShowConfigureTurret(std::array<int, 8>& stationTools)
{
    CDlgTurretCfg dialog(stationTools, TurretDialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    stationTools = dialog.StationTools();
    return true;
}

int SelectTurretStationTool(MachineContext* context, int station)
{
    TurretState* state = context ? context->turret : nullptr;
    if (!state || !IsTurretStation(station)) return 0;
    CDlgATCStationTool dialog(CDlgATCStationTool::TurretStation{station},
                              state->stationTools[static_cast<std::size_t>(station)].load(), TurretDialogParent());
    if (dialog.exec() != QDialog::Accepted) return 0;
    // Stored before the rebuild, so that the models are built with the new tool in the station.
    state->stationTools[static_cast<std::size_t>(station)].store(dialog.Tool());
    RebuildTurretToolModels(context);
    return 1;
}

void InstallTurretDialogs(CWKAV32App&)
{
    TurretDialogs dialogs;
    dialogs.setTurretHome = ShowSetTurretHome;
    dialogs.configureTurret = ShowConfigureTurret;
    dialogs.dialogOpen = [](bool open) {
        CWKAV32App* app = CWKAV32App::Instance();
        if (!app) return;
        if (open)
            BeginTurretHoming(*app);
        else
            EndTurretHoming(*app);
    };
    SetTurretDialogs(dialogs);
}
