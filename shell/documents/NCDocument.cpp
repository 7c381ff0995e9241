/*
 * Moves an NC program between the disk and its editor and keeps the state that saves, autosaves
 * and runs depend on. Open records the line end, path and time; SaveTo writes the text back with
 * that line end, and AutoSave goes through SaveTo without taking the new path. LockForRun names
 * the one running document of the process, and the destructor withdraws it. The free functions
 * work out file names and line numbers without needing a document.
 */
#include "shell/documents/NCDocument.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/base/IOperator.h"
#include "platform/AtomicFile.h"
#include "shell/base/ShellStrings.h"
#include "shell/documents/LineEnds.h"
#include "shell/documents/NCDocRun.h"
#include "shell/editor/EditorControl.h"

namespace {

// Not owned. LockForRun sets it and clears it; the destructor clears it too, so it never points at
// a deleted document.
CNCDoc* g_running = nullptr;

// Whole seconds on the system clock; 0 means the time could not be read.
std::int64_t FileSeconds(const std::filesystem::path& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch())
        .count();
}

std::string LastPart(const std::string& name)
{
    const auto cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

// "BRACKET-LEFT" gives "BRACKET-.NC" with an empty extension; "PART 12" is cut at the blank and
// gives "PART.NC". A title that starts with a cut character leaves only the extension.
std::string ProposedSaveName(const std::string& title, const std::string& defaultExt)
{
    std::string name = title.substr(0, 8);
    const auto cut = name.find_first_of(" #%;/\\");
    if (cut != std::string::npos) name.erase(cut);
    return name + "." + (defaultExt.empty() ? std::string("NC") : defaultExt);
}

int GoToLineTarget(int value, int lineCount)
{
    // The last line is lineCount - 1: one past it is no line of the text.
    return std::clamp(value - 1, 0, std::max(lineCount - 1, 0));
}

std::filesystem::path ResolveChainedFile(const std::string& given, const ChainLookup& lookup)
{
    std::string name = given;
    const std::string last = LastPart(name);
    // Only the last part is searched for a dot: "jobs.old/SUB" still becomes "jobs.old/SUB.NC".
    if (last.find('.') == std::string::npos) name += "." + lookup.defaultExt;
    const auto exists = lookup.exists ? lookup.exists : [](const std::filesystem::path& p) {
        std::error_code error;
        return std::filesystem::is_regular_file(p, error);
    };
    if (name.find_first_of("/\\") != std::string::npos) {
        std::string native = name;
        std::replace(native.begin(), native.end(), '\\', '/');
        if (exists(native)) return native;
        name = LastPart(name);
    }
    const std::filesystem::path folder =
        lookup.runningDocument.empty() ? lookup.dataFolder : lookup.runningDocument.parent_path();
    const std::filesystem::path candidate = folder / name;
    if (exists(candidate)) return candidate;
    return {};
}

CNCDoc::CNCDoc(CTedraEdit* view, QObject* parent) : QObject(parent), view_(view)
{
    // Only a change to modified raises the flag. Going back to unmodified leaves it alone; the
    // methods that load or save lower it themselves.
    connect(view_, &QsciScintilla::modificationChanged, this, [this](bool m) {
        if (m) changedSinceAutosave_ = true;
        emit modifiedChanged(m);
    });
}

CNCDoc::~CNCDoc()
{
    // First the engine lets go of the editor, while this document can still be matched with the
    // attached one.
    ReleaseAttachedDocument(this);
    if (g_running == this) g_running = nullptr;
    DeleteAutoSaveFile();
}

CNCDoc* CNCDoc::RunningDocument()
{
    return g_running;
}

void CNCDoc::New(const QString& title)
{
    title_ = title;
    path_.clear();
    lineEnd_ = "\n";
    // The text goes in before the flags are cleared, since loading it can raise both of them
    // through the editor's signal.
    view_->SetWholeText({});
    view_->SetModify(false);
    changedSinceAutosave_ = false;
    fileTime_ = 0;
}

bool CNCDoc::Open(const std::filesystem::path& path, bool lockFiles, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot open " + path.string();
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a read error counts. An empty file sets the fail bit on the string stream, not on the
    // input, and opens as an empty program.
    if (in.bad()) {
        if (error) *error = "Cannot read " + path.string();
        return false;
    }
    const std::string text = bytes.str();
    if (text.find('\0') != std::string::npos) {
        if (error) *error = path.string() + " is not a program text (it holds a NUL byte).";
        return false;
    }
    // Nothing of the document has changed up to here, so each failure above leaves the old
    // program, path and time in place.
    view_->SetWholeText(text);
    lineEnd_ = LineEndOf(text);
    path_ = path;
    title_ = QString::fromStdString(path.filename().string());
    fileTime_ = FileSeconds(path);
    view_->SetReadOnlyState(lockFiles);
    view_->SetModify(false);
    changedSinceAutosave_ = false;
    return true;
}

bool CNCDoc::SaveTo(const std::filesystem::path& path, bool replace)
{
    if (!plat::AtomicFile::Write(path, WithLineEnds(view_->GetWholeText(), lineEnd_))) return false;
    if (replace) {
        path_ = path;
        title_ = QString::fromStdString(path.filename().string());
        fileTime_ = FileSeconds(path);
        // A saved document whose file time cannot be read takes the current time, so that 0 does
        // not stand for it.
        if (!fileTime_) fileTime_ = std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
        view_->SetModify(false);
        DeleteAutoSaveFile();
        changedSinceAutosave_ = false;
    }
    return true;
}

bool CNCDoc::AutoSave(const std::filesystem::path& path)
{
    // A document in use counts as modified, so this can mark the editor modified during a run;
    // LockForRun(false) then puts back the flag from before the run.
    const bool wasModified = IsModified();
    const bool ok = SaveTo(path, false);
    if (wasModified) view_->SetModify(true);
    if (ok) {
        // The old copy under another name goes; one that cannot be deleted is left to the operator.
        if (!autoSavePath_.empty() && autoSavePath_ != path && !DeleteAutoSaveFile())
            Operator().MessageBox({FormatStr(2260, {autoSavePath_.string()}), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        autoSavePath_ = path;
    }
    changedSinceAutosave_ = false;
    return ok;
}

bool CNCDoc::DeleteAutoSaveFile()
{
    if (autoSavePath_.empty()) return true;
    std::error_code error;
    // remove also returns false for a file that is already gone, but without an error, and that
    // counts as deleted. On a real failure the path stays known.
    if (!std::filesystem::remove(autoSavePath_, error) && error) return false;
    autoSavePath_.clear();
    return true;
}

bool CNCDoc::IsModified() const
{
    return inUse_ || (view_ && view_->GetModify());
}

void CNCDoc::SetModifiedFlag(bool modified)
{
    view_->SetModify(modified);
    if (modified) changedSinceAutosave_ = true;
}

void CNCDoc::LockForRun(bool lock)
{
    if (lock) {
        // Both states are taken before the editor is locked. Locks must alternate with releases: a
        // second lock in a row would store read-only as the state to restore.
        savedReadOnly_ = view_->isReadOnly();
        savedModified_ = view_->GetModify();
        inUse_ = true;
        view_->SetReadOnlyState(true);
        g_running = this;
    } else {
        // Cleared before the restore, so a modifiedChanged handler that asks IsModified() gets the
        // editor's own flag.
        inUse_ = false;
        view_->MarkRunningLine(-1);
        view_->SetModify(savedModified_);
        view_->SetReadOnlyState(savedReadOnly_);
        // Another document may have taken the lock since; its entry must stay.
        if (g_running == this) g_running = nullptr;
    }
}
