// The main window's side of a program run: the Program menu's commands, the run-start dialog, the save
// before a run and the chained programs an M20 opens.
#include <QMdiArea>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/widgets/ProgramFileIconProvider.h"

namespace {

// Null while the application has no control, so callers test the result. The handlers below ask
// for it each time they run instead of keeping the pointer.
MachineContext* ContextOf(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

// Compares the spelling of the paths without regard to case and does not ask the file system:
// "C:/A.NC" equals "c:/a.nc", but a relative and an absolute path to one file count as different.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return QString::fromStdString(a.string()).compare(QString::fromStdString(b.string()), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Registers a handler and an enable rule for each run command on the frame's target. The lambdas
// look up the context, flags and active document when they are called, so the registration holds
// whichever program window is in front later.
void CMainFrame::BuildRunHandlers()
{
    // Without a context this gives 0, so every flag test below reads as not set.
    auto flags = [this] {
        MachineContext* c = ContextOf(app_);
        return c ? c->flags.load() : 0u;
    };
    auto activeDocument = [this]() -> CNCDoc* {
        CMDIOwnerDrawChildWnd* frame = ActiveDocumentFrame();
        return frame ? frame->Document() : nullptr;
    };
    auto idleWithDocument = [this, activeDocument](int id) {
        return [this, activeDocument, id](CommandUi& ui) { ui.enabled = activeDocument() && IdleRule(id); };
    };
    // Run/Continue: continues a paused run, else runs the active program; the edition without the
    // machine run has no run in simulation. A pause prompt says "Press F5 to Continue" also where no program
    // window is open (the wizards' tool changes, a tool selected from the Tools menu) and in any edition: while it
    // shows, F5 continues from every window of the program that takes keys (a modal box in front keeps its own).
    auto runOrContinue = [this, flags, activeDocument](int id) {
        return std::pair<CommandTarget::Handler, CommandTarget::Update>{
            [this, flags, activeDocument, id] {
                // A run in progress is tested before the document, so neither command starts a
                // second run over it; both then go to the message bar's continue.
                if (Running()) {
                    messageBar_->ContinueFromPause();
                } else if (CNCDoc* doc = activeDocument()) {
                    id == cmd::QuickRun ? doc->QuickRun() : doc->RunDocument(false);
                }
            },
            [this, flags, activeDocument, id](CommandUi& ui) {
                MachineContext* c = ContextOf(app_);
                const bool paused = flags() & kFlagPaused;
                // Returns early so that the document and edition rules below cannot disable the
                // continue. Quick run has no such exception: during a pause it still needs an
                // active document.
                if (id == cmd::RunContinue && Running() && (paused || (app_.AppFlags() & kAppPausePrompt))) {
                    ui.enabled = true;
                    return;
                }
                // A pause stands in for IdleRule here, but the active document is still required.
                ui.enabled = activeDocument() && (paused || IdleRule(id));
                if (id == cmd::RunContinue && c && c->controllerType == 3 && app_.Edition() == 0) ui.enabled = false;
            }};
    };
    for (int id : {int(cmd::RunContinue), int(cmd::QuickRun)}) {
        auto [handler, update] = runOrContinue(id);
        frameTarget_.On(id, handler, update);
    }
    frameTarget_.On(cmd::Verify, [activeDocument] { if (CNCDoc* d = activeDocument()) d->RunDocument(true); },
                    idleWithDocument(cmd::Verify));
    frameTarget_.On(cmd::VerifyDialog, [activeDocument] { if (CNCDoc* d = activeDocument()) d->RunDocument(true); },
                    idleWithDocument(cmd::VerifyDialog));
    frameTarget_.On(cmd::QuickVerify, [activeDocument] { if (CNCDoc* d = activeDocument()) d->QuickVerify(); },
                    idleWithDocument(cmd::QuickVerify));
    frameTarget_.On(cmd::EstimateRuntime, [activeDocument] { if (CNCDoc* d = activeDocument()) d->EstimateRuntime(); },
                    idleWithDocument(cmd::EstimateRuntime));
    // Goes grey once the run stands at its pause point, where a further request would have nothing
    // to stop.
    frameTarget_.On(cmd::Pause, [this] { if (MachineContext* c = ContextOf(app_)) RequestPause(c); },
                    [this, flags](CommandUi& ui) { ui.enabled = Running() && !(flags() & kFlagAtPausePoint); });
    // Works as a toggle. Both the paused and the feedhold flag must be set for it to continue; a
    // run paused without the feedhold flag gets a feedhold request instead.
    frameTarget_.On(
        cmd::Feedhold,
        [this, flags] {
            MachineContext* c = ContextOf(app_);
            if (!c) return;
            // A held run goes on through the message bar, which checks the continue conditions first.
            if ((flags() & kFlagPaused) && (flags() & kFlagFeedhold))
                messageBar_->ContinueFromPause();
            else
                RequestFeedhold(c);
        },
        [this, flags](CommandUi& ui) {
            MachineContext* c = ContextOf(app_);
            const uint32_t f = flags();
            ui.enabled = Running() && !(f & kFlagVerify) && c && (c->capabilities & kCapFeedholdFlag);
            ui.checkable = true;
            ui.checked = (f & kFlagPaused) && (f & kFlagFeedhold);
        });
    // The update does nothing, so no rule here disables Stop, whatever the run state; the handler
    // does nothing without a context.
    frameTarget_.On(cmd::Stop, [this] { if (MachineContext* c = ContextOf(app_)) StopRun(c); }, [](CommandUi&) {});
    frameTarget_.On(cmd::RunSettings, [this] { RunSettingsCommand(ContextOf(app_), this); }, [](CommandUi&) {});
}

// The choice goes in as the dialog's starting values, and the dialog's result is copied back only
// after it is accepted.
bool CMainFrame::AskRunStart(RunStartChoice& choice)
{
    if (runStartAnswer) return runStartAnswer(choice);
    QList<CNCDoc*> documents;
    for (CMDIOwnerDrawChildWnd* frame : DocumentFrames()) documents.append(frame->Document());
    CDlgRunStart dialog(documents, choice, app_.Edition() != 0, ContextOf(app_), this);
    dialog.runSettings = [this] { commands_.Execute(cmd::RunSettings); };
    dialog.verifySettings = [this] { commands_.Execute(cmd::VerifySettings); };
    dialog.verify3DSettings = [this] { commands_.Execute(cmd::Verify3DSetup); };
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.Choice();
    return true;
}

// Documents in use, without a path or unmodified are passed over. With the save preference off,
// nothing can fail and the result is true.
bool CMainFrame::SaveModifiedDocuments()
{
    const Preferences& prefs = app_.Prefs();
    bool ok = true;
    if (prefs.saveBeforeRun) {
        for (CMDIOwnerDrawChildWnd* frame : DocumentFrames()) {
            CNCDoc* doc = frame->Document();
            if (doc->InUse() || doc->Path().empty() || !doc->IsModified()) continue;
            // A failed save is remembered but does not end the loop, so the remaining documents
            // are still saved.
            if (!frame->Save()) ok = false;
        }
    }
    // What has no file of its own yet is kept in its automatic save copy.
    if (prefs.autoSave) AutosaveDocuments();
    return ok;
}

// True once the program is attached to the running engine. False when the operator gives up, the
// file does not open or the run ends meanwhile.
bool CMainFrame::OpenChainedFile(const QString& name)
{
    MachineContext* context = ContextOf(app_);
    // Reads the flags afresh at each call, because the run can end while a question or file dialog
    // is open.
    const auto running = [context] { return context && (context->flags.load() & kFlagRunning); };
    CNCDoc* current = CNCDoc::RunningDocument();
    ChainLookup lookup;
    lookup.defaultExt = app_.Prefs().defaultExt;
    lookup.runningDocument = current ? current->Path() : std::filesystem::path();
    lookup.dataFolder = app_.DataFolder();
    std::filesystem::path path = ResolveChainedFile(name.toStdString(), lookup);
    if (path.empty()) {
        MessageBoxRequest ask{StdStr(2204), {}, MsgButtons::YesNo, MsgIcon::Question, 0};
        if (::Operator().MessageBox(ask) == AnswerNo) return false;
        std::string wanted = name.toStdString();
        // Keeps only the part after the last slash or backslash: in "SUB\PART2" the separator is
        // at 3, so the text from 4 on, "PART2", remains. A name without a separator is kept whole.
        wanted = wanted.substr(wanted.find_last_of("/\\") == std::string::npos ? 0 : wanted.find_last_of("/\\") + 1);
        const std::filesystem::path folder =
            lookup.runningDocument.empty() ? lookup.dataFolder : lookup.runningDocument.parent_path();
        // Refusing a file of another name asks for a file again; cancelling the choice gives up.
        while (running()) {
            std::filesystem::path chosen;
            if (locateChainedFile) {
                chosen = locateChainedFile(folder / wanted);
            } else {
                chosen = AskProgramFileToOpen(this, Str(2205), QString::fromStdString((folder / wanted).string()),
                                              Str(61442) + " (*)")
                             .toStdString();
            }
            if (chosen.empty()) return false;
            // The question comes only when the chosen file name differs from the wanted one by
            // more than case.
            if (QString::fromStdString(chosen.filename().string())
                        .compare(QString::fromStdString(std::filesystem::path(wanted).filename().string()),
                                 Qt::CaseInsensitive) == 0 ||
                ::Operator().MessageBox({StdStr(2206), {}, MsgButtons::YesNo, MsgIcon::Question, 0}) == AnswerYes) {
                path = chosen;
                break;
            }
        }
        // Still empty here means that the run ended before a file was accepted.
        if (path.empty()) return false;
    }
    if (!running()) return false;
    CNCDoc* doc = current;
    // A program that chains to itself keeps its document, lock and attachment.
    if (!current || !SameFile(current->Path(), path)) {
        CMDIOwnerDrawChildWnd* frame = OpenDocumentFile(path);
        // Opening can ask reload questions, so the run is checked again before the lock moves.
        if (!frame || !running()) return false;
        doc = frame->Document();
        // Unlocking comes first: should both pointers be the same document, reached by another
        // spelling of its path, it still ends up locked.
        if (current) current->LockForRun(false);
        doc->LockForRun(true);
        doc->AttachToEngine(context);
    }
    // The context cannot be null here, since running() has just held.
    const bool verifying = context->flags.load() & kFlagVerify;
    messageBar_->OnRunStatus(0, QString::fromStdString(FormatStr(verifying ? 2202 : 2203, {doc->Title().toStdString()})),
                             false);
    return true;
}

// The direct connection makes the call finish before this returns, so the pick is given up before
// the caller goes on. The guarded pointer is null once the 3D frame is destroyed, and then nothing
// is done.
void CMainFrame::CancelPending3DClicks()
{
    // The 3D window lives above the shell: it offers the step by name.
    if (graphicFrame_) QMetaObject::invokeMethod(graphicFrame_.data(), "CancelPendingClicks", Qt::DirectConnection);
}
