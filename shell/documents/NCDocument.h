#pragma once
// CNCDoc: an NC program file open in an editor window. The text lives in the editor; the document keeps the
// path, the in-use lock of a run, the autosave copy and the file's time, and carries the save rules:
// a save writes a new file and renames it over the old one, so a failed save never cuts the file short, and
// writes the line ends the file was read with (a new program: LF).

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/base/IRunDocument.h"
#include "shell/editor/EditorControl.h"

struct MachineContext;

// The file name a Save As proposes for an untitled document: the title's first 8 characters, cut before
// a blank, "#", "%", ";", "/" or "\", then "." and the default extension.
std::string ProposedSaveName(const std::string& title, const std::string& defaultExt);
// Go To Line: the 0-based line for the value entered (1-based), held to 0 .. lineCount - 1.
int GoToLineTarget(int value, int lineCount);

// Where a chained program (M20) is found. exists answers for the disk.
struct ChainLookup {
    std::string defaultExt = "NC";
    std::filesystem::path runningDocument;  // empty: untitled
    std::filesystem::path dataFolder;
    std::function<bool(const std::filesystem::path&)> exists;
};
// The name with the default extension when it has none; as given when it names a readable file; else its
// last part in the running document's folder (the data folder for an untitled document). Both "/" and
// "\" separate folders. Empty when not found (the caller may then ask the operator).
std::filesystem::path ResolveChainedFile(const std::string& name, const ChainLookup& lookup);

class CNCDoc final : public QObject, public IRunDocument {
    Q_OBJECT
public:
    explicit CNCDoc(CTedraEdit* view, QObject* parent = nullptr);
    ~CNCDoc() override;

    // The editor; null once it is gone (a closing window deletes its document first).
    CTedraEdit* View() const { return view_.data(); }
    const std::filesystem::path& Path() const { return path_; }
    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // Opens the file into the editor. False, with the text unchanged, when the file cannot be read
    // whole or holds a NUL byte (a later save would lose what follows it); error says why.
    bool Open(const std::filesystem::path& path, bool lockFiles, std::string* error = nullptr);
    void New(const QString& title);
    // Writes the editor's text to path through a temporary file and a rename. With replace, the document
    // takes the path and its time, and its autosave copy is deleted.
    bool SaveTo(const std::filesystem::path& path, bool replace);
    // A copy to the autosave path that keeps the document's path and modified state.
    bool AutoSave(const std::filesystem::path& path);
    bool DeleteAutoSaveFile();
    const std::filesystem::path& AutoSavePath() const { return autoSavePath_; }

    bool IsModified() const;
    void SetModifiedFlag(bool modified);
    bool ChangedSinceAutosave() const { return changedSinceAutosave_; }
    std::int64_t FileTime() const { return fileTime_; }
    const std::string& LineEnd() const { return lineEnd_; }

    // The run's lock: read-only and modified while in use; both restored after.
    void LockForRun(bool lock);
    bool InUse() const { return inUse_; }
    bool SavedModified() const { return savedModified_; }
    static CNCDoc* RunningDocument();

    // The run of this document (F5, F6, the quick commands, the estimate). With the quick-run preference,
    // or when the run-start dialog is confirmed, the document's text goes to the engine and the run begins.
    void RunDocument(bool verify);
    void QuickRun();
    void QuickVerify();
    void EstimateRuntime();
    // The document's text becomes the engine's program (a snapshot), its title the program's name.
    bool AttachToEngine(MachineContext* context);

    // What the run control asks of the document being run. SetInUse and SelectErrorPosition may come
    // from the run thread; they are carried over to the user-interface thread.
    std::string Name() const override { return title_.toStdString(); }
    bool SaveBeforeRun() override;
    void SetInUse(bool inUse) override;
    void SelectErrorPosition(int line, int column) override;

    // The save of the modified documents before a run (the main frame sets it); true when nothing failed.
    std::function<bool()> saveModifiedDocuments;

signals:
    void modifiedChanged(bool modified);

private:
    QPointer<CTedraEdit> view_;
    std::filesystem::path path_;
    QString title_;
    bool inUse_ = false;
    bool savedModified_ = false;
    bool savedReadOnly_ = false;
    std::int64_t fileTime_ = 0;
    // The line end the file was read with, written back by every save.
    std::string lineEnd_ = "\n";
    std::filesystem::path autoSavePath_;
    bool changedSinceAutosave_ = false;
};
