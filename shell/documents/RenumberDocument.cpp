/*
 * Renumbers the program in a document's editor. The options come from the profile and then from
 * the caller's question or the dialog; the text goes to the engine, RenumberText works on a copy
 * of its lines, and the result returns to the editor through a temporary file. The editor's text
 * is replaced only near the end, so each earlier return leaves it as it was.
 */
#include "shell/documents/RenumberDocument.h"

#include <QApplication>
#include <QFile>
#include <filesystem>
#include <fstream>

#include "core/base/IOperator.h"
#include "core/base/ProgressTracker.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ProgramFlow.h"
#include "core/language/ProgramText.h"
#include "core/machine/CControl.h"
#include "shell/base/ShellServices.h"
#include "shell/base/ShellStrings.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CDlgRenumber.h"
#include "shell/editor/EditorControl.h"

// False means only that the shell services were missing or the options were declined. True also
// covers a stopped, cancelled or failed renumbering, so it does not tell that the text changed.
bool RenumberDocument(CNCDoc* document, const std::function<bool(RenumberOptions&)>& ask)
{
    ShellServices* app = ShellServices::Current();
    if (!app || !app->Profile() || !app->Control()) return false;
    MachineContext* context = app->Control()->Context();
    RenumberOptions options;
    options.Load(*app->Profile());
    if (ask) {
        if (!ask(options)) return false;
    } else {
        CDlgRenumber dialog(options, document->View());
        if (dialog.exec() != QDialog::Accepted) return false;
        options = dialog.Options();
    }
    // Stored before the work starts, so the choices are remembered even when the renumbering is
    // stopped.
    options.Save(*app->Profile());
    // The line copy, the sub-program scan and the label lookup all read the engine's program, so
    // the editor's current text must be attached first.
    if (!document->AttachToEngine(context)) return true;
    EngineRecord* engine = EngineOf(context);
    if (options.nMode == 0 && (context->flags.load() & kFlagSubPrograms) && engine) {
        ResetProgramFlow(engine);
        if (ScanSubPrograms(engine) != 0) {
            QApplication::beep();
            SendStatusText(StopReasonText(context->stopCode.load()).c_str());
            // The scan's stop code is the renumbering's news, not a stop of the next run.
            context->stopCode.store(0);
            return true;
        }
    }
    std::vector<std::string> lines;
    const int count = GetProgramLineCount(context->program);
    for (int i = 0; i < count; ++i) {
        char buffer[kProgramLineSize] = {};
        GetProgramLine(context->program, i, buffer);
        lines.emplace_back(buffer);
    }
    // A long program shows its progress after a second, with "Stop".
    ProgressTracker tracker;
    const std::string message = StdStr(8228);
    StartProgress(message.c_str(), &tracker, nullptr, app->Clock());
    tracker.allowCancel = 1;
    // The callbacks in turn look up a label in the engine (-1 without one), let the operator
    // continue past a missing return block, and report progress. The last returns false once
    // "Stop" has set the tracker's cancelled flag.
    const RenumberResult result = RenumberText(
        lines, options, context->blockDelimiters,
        [engine](int label) { return engine ? FindLabel(engine, label, 'N') : -1; },
        [] {
            MessageBoxRequest ask{"Encountered a sub-program return to a non-existent block.\nIf you continue, the "
                                  "return code will not be modified.\n\nContinue to renumber?",
                                  {}, MsgButtons::YesNo, MsgIcon::Question, 0};
            return Operator().MessageBox(ask) == AnswerYes;
        },
        [&tracker](int percent) {
            StepProgress(&tracker, percent);
            return !tracker.cancelled;
        });
    // Ended before any return below, since the tracker is a local of this function.
    EndProgress(&tracker);
    if (result.stopped) return true;
    const std::filesystem::path temp = app->DataFolder() / "TEMP.000";
    {
        // The inner block closes the stream, so the whole text is written out before it is read
        // back. The name is fixed, and each renumbering writes over what an earlier one left.
        std::ofstream out(temp, std::ios::binary);
        out << result.text;
    }
    // A stopped renumbering changes nothing and says nothing of success.
    if (result.cancelled) return true;
    if (result.changed) {
        // The program is loaded again from the rewritten file; a file that does not read back whole is
        // left for the operator, and the editor keeps the program as it was.
        QFile in(QString::fromStdString(temp.string()));
        const bool read = in.open(QIODevice::ReadOnly);
        const std::string reloaded = read ? in.readAll().toStdString() : std::string();
        if (!read || reloaded != result.text) {
            Operator().MessageBox({StdStr(2246), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            return true;
        }
        document->View()->SetWholeText(reloaded);
        // Set explicitly because the file on disk still holds the old numbers; it also marks the
        // document as changed since its last autosave.
        document->SetModifiedFlag(true);
        std::error_code error;
        std::filesystem::remove(temp, error);
    }
    // Reached with an unchanged text too: finding nothing to renumber counts as success.
    SendStatusText(StdStr(8273).c_str());
    return true;
}
