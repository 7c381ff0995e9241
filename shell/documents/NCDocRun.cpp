// The run side of CNCDoc: the run commands of a program document, the document as the run control sees
// it, and the editor that follows the running line.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "core/context/MachineContext.h"
#include "core/engine/RunListeners.h"
#include "core/language/ProgramText.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/base/Preferences.h"
#include "shell/base/ShellServices.h"
#include "shell/displays/CInfoManager.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/DocumentHost.h"
#include "shell/documents/NCDocRun.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "shell/editor/TedraViewAccess.h"

namespace {

// The document the last run ended with (a chained program may have taken over from the one started).
QPointer<CNCDoc> g_lastRun;
// The document whose editor the engine's program text was taken from, and the access it keeps.
CNCDoc* g_attached = nullptr;
std::unique_ptr<TedraViewAccess> g_attachedAccess;
// The running line waiting for the editor; -1 when no move is queued.
std::atomic<int> g_pendingLine{-1};

template <typename F>
void OnUiThread(QObject* object, F&& call)
{
    if (QThread::currentThread() == object->thread())
        call();
    else
        QMetaObject::invokeMethod(object, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

MachineContext* AppContext()
{
    ShellServices* shell = ShellServices::Current();
    return shell && shell->Control() ? shell->Control()->Context() : nullptr;
}

void ShowLine(CTedraEdit* editor, int line, int column)
{
    if (!editor) return;
    line = std::clamp(line, 0, std::max(editor->GetLineCount() - 1, 0));
    editor->setCursorPosition(line, std::clamp(column, 0, editor->LineLength(line)));
    editor->ensureLineVisible(line);
}

void CancelPending3DClicks()
{
    if (DocumentHost* host = DocumentHost::Current()) host->CancelPending3DClicks();
}

void ProgramViewListener(MachineContext* context, int event, const std::string*)
{
    if (event != kRunNewBlock || !context || !qApp) return;
    RecordInfoBlock(context);
    // One queued move at a time; the editor goes to the latest line when it gets there. The line is the one the
    // machine carries out, not the one the interpreter has read ahead to.
    if (g_pendingLine.exchange(context->runningLine.load()) != -1) return;
    QMetaObject::invokeMethod(qApp, [] {
        const int line = g_pendingLine.exchange(-1);
        CNCDoc* doc = CNCDoc::RunningDocument();
        if (!doc || line < 0) return;
        ShowLine(doc->View(), line, 0);
        doc->View()->MarkRunningLine(line);
    }, Qt::QueuedConnection);
}

}  // namespace

void InstallProgramViewListener(bool install)
{
    SetProgramViewListener(install ? ProgramViewListener : nullptr);
}

void ReleaseAttachedDocument(CNCDoc* document)
{
    if (g_attached != document) return;
    // The engine keeps the snapshot it was handed; its server no longer reaches the editor, which may
    // already be gone (the window, the main window or the program closing in any order).
    if (g_attachedAccess) g_attachedAccess->Detach();
    g_attached = nullptr;
}

bool CNCDoc::AttachToEngine(MachineContext* context)
{
    if (!context || !context->program) return false;
    auto access = std::make_unique<TedraViewAccess>(view_);
    SetProgramTextView(context->program, access.get());
    g_attachedAccess = std::move(access);
    g_attached = this;
    std::snprintf(context->program->name, sizeof context->program->name, "%s", title_.toLocal8Bit().constData());
    return true;
}

void CNCDoc::RunDocument(bool verify)
{
    ShellServices* app = ShellServices::Current();
    DocumentHost* host = DocumentHost::Current();
    MachineContext* context = AppContext();
    if (!app || !context || !host || IsRunInProgress()) return;
    // The edition without the machine run verifies in simulation.
    if (context->controllerType == 3 && app->Edition() == 0) verify = true;
    if (app->Prefs().quickRun) {
        verify ? QuickVerify() : QuickRun();
        return;
    }
    RunStartChoice choice{this, 1, verify};
    if (!host->AskRunStart(choice) || !choice.document) return;
    CNCDoc* doc = choice.document;
    if (!doc->AttachToEngine(context)) return;
    CancelPending3DClicks();
    // A verification starts where the machine stands, as a run would: setting the simulated machine's
    // position to 0 here would move it without motion, and the readout, the 3D cell and the next jog would
    // no longer agree once the verification gave the position back.
    if (verify) SetMachineFlags(context, kFlagVerify, 1);
    context->startLine = choice.startLine - 1;
    // A refused start leaves no verification behind for the next run.
    if (!StartDocumentRun(context, doc) && !IsRunInProgress()) SetMachineFlags(context, kFlagVerify, 0);
}

void CNCDoc::QuickRun()
{
    MachineContext* context = AppContext();
    if (!context || IsRunInProgress() || !AttachToEngine(context)) return;
    CancelPending3DClicks();
    context->startLine = 0;
    StartDocumentRun(context, this);
}

void CNCDoc::QuickVerify()
{
    MachineContext* context = AppContext();
    if (!context || IsRunInProgress() || !AttachToEngine(context)) return;
    CancelPending3DClicks();
    SetMachineFlags(context, kFlagVerify, 1);
    context->startLine = 0;
    if (!StartDocumentRun(context, this) && !IsRunInProgress()) SetMachineFlags(context, kFlagVerify, 0);
}

void CNCDoc::EstimateRuntime()
{
    MachineContext* context = AppContext();
    if (!context || IsRunInProgress() || !AttachToEngine(context)) return;
    StartRuntimeEstimate(context, this);
}

bool CNCDoc::SaveBeforeRun()
{
    ShellServices* app = ShellServices::Current();
    if (!app || !(app->Prefs().autoSave || app->Prefs().saveBeforeRun)) return true;
    return saveModifiedDocuments ? saveModifiedDocuments() : true;
}

void CNCDoc::SetInUse(bool inUse)
{
    OnUiThread(this, [this, inUse] {
        if (inUse) {
            LockForRun(true);
            return;
        }
        // The run ends with whichever document it holds: a chained program may have replaced this one.
        CNCDoc* running = RunningDocument();
        if (inUse_) LockForRun(false);
        if (running && running != this && running->InUse()) running->LockForRun(false);
        g_lastRun = running ? running : this;
    });
}

void CNCDoc::SelectErrorPosition(int line, int column)
{
    QPointer<CNCDoc> self(this);
    QMetaObject::invokeMethod(this, [self, line, column] {
        CNCDoc* doc = g_lastRun ? g_lastRun.data() : self.data();
        if (doc) ShowLine(doc->View(), line, column);
    }, Qt::QueuedConnection);
}
