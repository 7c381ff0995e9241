/*
 * Checks how NC programs are opened, edited, saved, autosaved and locked for a run. The plain
 * tests feed tables to free functions and start no application, while the fixture tests start one
 * on a rig and work through its main frame. These write input files into a folder of the rig and
 * compare bytes read back from disk with the text expected. Questions are answered without a user:
 * replies to message boxes are queued on the rig's operator before the call that asks, and save
 * names come from the window's askSaveName hook. A file opened from disk starts read-only, so
 * tests that edit one unlock it first.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/LineEnds.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing file fails a comparison with any non-empty text.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the caller opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(NCDocument, ProposedSaveName)
{
    // The name ends before the first space, '#', '/' or ';', so "AB CD EFGH" gives "AB.NC". An
    // empty title leaves the bare extension.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {{"Untitled1", "Untitled.NC"}, {"AB CD EFGH", "AB.NC"}, {"PART#2", "PART.NC"},
                 {"a/b", "a.NC"}, {"X;Y", "X.NC"}, {"short", "short.NC"}, {"", ".NC"}};
    for (const auto& c : cases) EXPECT_EQ(ProposedSaveName(c.title, "NC"), c.name) << c.title;
}

TEST(NCDocument, GoToLineIsHeldToTheText)
{
    const struct {
        int value, lines, target;
    } cases[] = {{1, 10, 0}, {0, 10, 0}, {-5, 10, 0}, {10, 10, 9}, {11, 10, 9}, {99, 10, 9}, {3, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(GoToLineTarget(c.value, c.lines), c.target) << c.value;
}

TEST(NCDocument, ChainedFileLookup)
{
    const std::set<std::string> files = {"/work/SUB.NC", "/jobs/sub2.nc", "/data/NEXT.NC", "/abs/B.NC"};
    ChainLookup lookup;
    lookup.dataFolder = "/data";
    // The set stands in for the disk. It compares whole path strings, so a candidate must be
    // spelled exactly as listed, case and extension included.
    lookup.exists = [&](const std::filesystem::path& p) { return files.count(p.string()) != 0; };
    const struct {
        const char* running;
        const char* name;
        const char* found;
    } cases[] = {
        {"/work/MAIN.NC", "SUB", "/work/SUB.NC"},             // extension added, running document's folder
        {"/work/MAIN.NC", "C:\\old\\SUB.NC", "/work/SUB.NC"},  // a folder that is not there: the last part
        {"/work/MAIN.NC", "/abs/B.NC", "/abs/B.NC"},           // a folder that is there
        {"/work/MAIN.NC", "..\\jobs\\sub2.nc", ""},            // names compare exactly: not in /work
        {"", "NEXT", "/data/NEXT.NC"},                         // untitled: the data folder
        {"/work/MAIN.NC", "sub", ""},                          // case matters on this system
    };
    for (const auto& c : cases) {
        // One lookup object serves every case, so the running document is set anew each time. An
        // empty path as the result means that nothing was found.
        lookup.runningDocument = c.running;
        EXPECT_EQ(ResolveChainedFile(c.name, lookup).string(), c.found) << c.name;
    }
}

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = rig.Started();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it tests
        // app for null.
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        folder = rig.root / "programs";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (app) app->ExitInstance();
    }
    // Declared before app, so the rig is destroyed after the application that was started from it.
    ShellRig rig;
    std::unique_ptr<CWKAV32App> app;
    // Obtained from app and not owned here; it must not be used once app is gone.
    CMainFrame* frame = nullptr;
    std::filesystem::path folder;
};

TEST_F(DocumentFixture, LoadAndStoreAreByteExact)
{
    // The last line has no line end on purpose: three CR LF make four lines, and the saved copy
    // must not gain a fourth CR LF.
    const std::string text = "G0 X1\r\nG1 Y2 F10\r\n(COMMENT)\r\nM30";
    WriteFile(folder / "A.NC", text);
    CMDIOwnerDrawChildWnd* doc = frame->OpenDocumentFile(folder / "A.NC");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Editor()->GetLineCount(), 4);
    EXPECT_TRUE(doc->Editor()->isReadOnly());  // "LockFiles" is on by default
    ASSERT_TRUE(doc->Document()->SaveTo(folder / "B.NC", false));
    EXPECT_EQ(ReadFile(folder / "B.NC"), text);
    // LF-only files come back with CR LF line ends.
    WriteFile(folder / "C.NC", "G0 X1\nM30\n");
    CMDIOwnerDrawChildWnd* c = frame->OpenDocumentFile(folder / "C.NC");
    ASSERT_NE(c, nullptr);
    // The editor's text has CR LF even for an LF file; the file's own line end is put back on
    // saving.
    EXPECT_EQ(c->Editor()->GetWholeText(), "G0 X1\r\nM30\r\n");
}

TEST(NCDocument, LineEndsOfAFileAndBack)
{
    // The first line end in the text decides, even when later ones differ. A text without any
    // gives LF.
    const struct {
        const char* file;
        const char* end;
    } firsts[] = {{"G0\r\nM30\n", "\r\n"}, {"G0\nM30\r\n", "\n"}, {"G0\rM30", "\r"}, {"M30", "\n"}, {"", "\n"},
                  {"\r", "\r"}, {"\r\n", "\r\n"}};
    for (const auto& c : firsts) EXPECT_EQ(LineEndOf(c.file), c.end) << c.file;
    // Each CR LF becomes the wanted end, blank lines included, and a last line without an end gets
    // none.
    const struct {
        const char* editor;
        const char* end;
        const char* file;
    } writes[] = {{"G0\r\nM30\r\n", "\n", "G0\nM30\n"},
                  {"G0\r\nM30", "\r\n", "G0\r\nM30"},
                  {"G0\r\n\r\nM30\r\n", "\r", "G0\r\rM30\r"},
                  {"(A\rB)\r\n", "\n", "(A\rB)\n"},  // a CR inside a line is no line end
                  {"", "\n", ""}};
    for (const auto& c : writes) EXPECT_EQ(WithLineEnds(c.editor, c.end), c.file) << c.editor;
}

// Save and Save As write a program with the line ends it was read with, new lines typed into it too; a new
// program gets LF. Reading the saved file back gives the same text: no line is lost or joined.
TEST_F(DocumentFixture, SavingKeepsTheFilesOwnLineEnds)
{
    // In NOEND.NC the typed text joins the last line, giving "M30G1 X2". Its Return is saved as LF
    // because the file had no line end to follow.
    const struct {
        const char* name;
        const char* text;
        const char* saved;
    } cases[] = {{"LF.NC", "G0 X1\nM30\n", "G0 X1\nM30\nG1 X2\n"},
                 {"CRLF.NC", "G0 X1\r\nM30\r\n", "G0 X1\r\nM30\r\nG1 X2\r\n"},
                 {"NOEND.NC", "M30", "M30G1 X2\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder / c.name, c.text);
        CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(folder / c.name);
        ASSERT_NE(window, nullptr);
        CTedraEdit* editor = window->Editor();
        editor->SetReadOnlyState(false);
        // A line typed at the end, as the operator types it.
        editor->setFocus();
        editor->setCursorPosition(editor->lines() - 1, editor->text(editor->lines() - 1).size());
        QTest::keyClicks(editor, "G1 X2");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(frame->Commands().Execute(cmd::FileSave));
        EXPECT_EQ(ReadFile(folder / c.name), c.saved);
        const std::filesystem::path copy = folder / (std::string("COPY-") + c.name);
        window->askSaveName = [&copy](const SaveAsRequest&) { return copy.string(); };
        ASSERT_TRUE(frame->Commands().Execute(cmd::FileSaveAs));
        EXPECT_EQ(ReadFile(copy), c.saved);
        // After Save As this window's document has the copy's path. Left open, it would simply be
        // activated by the next call, and the copy would not be read from disk.
        window->close();
        CMDIOwnerDrawChildWnd* again = frame->OpenDocumentFile(copy);
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->Document()->SaveTo(copy, true));
        EXPECT_EQ(ReadFile(copy), c.saved) << "read and written again, unchanged";
        again->close();
    }
    CMDIOwnerDrawChildWnd* fresh = frame->NewDocument();
    ASSERT_NE(fresh, nullptr);
    fresh->Editor()->setFocus();
    QTest::keyClicks(fresh->Editor(), "G0 X1");
    QTest::keyClick(fresh->Editor(), Qt::Key_Return);
    QTest::keyClicks(fresh->Editor(), "M30");
    fresh->askSaveName = [this](const SaveAsRequest&) { return (folder / "NEW.NC").string(); };
    // The document has no path yet, so a plain Save also asks for a name through the hook.
    ASSERT_TRUE(frame->Commands().Execute(cmd::FileSave));
    EXPECT_EQ(ReadFile(folder / "NEW.NC"), "G0 X1\nM30");
}

TEST_F(DocumentFixture, FileWithNulByteOrUnreadableIsNotOpened)
{
    // The length must be given: built from the literal alone, the string would stop at the NUL and
    // hold just "G0". The seven bytes are G, 0, NUL, X, 1, CR and LF.
    WriteFile(folder / "BIN.NC", std::string("G0\0X1\r\n", 7));
    EXPECT_EQ(frame->OpenDocumentFile(folder / "BIN.NC"), nullptr);
    EXPECT_EQ(frame->OpenDocumentFile(folder / "MISSING.NC"), nullptr);
    EXPECT_TRUE(frame->DocumentFrames().isEmpty());
    // Each refusal is reported in a box. The lower bound leaves room for other boxes.
    EXPECT_EQ(rig.op.Boxes().size() >= 2, true);
}

TEST_F(DocumentFixture, ReopeningAskOnlyWhenChangedOrNewer)
{
    WriteFile(folder / "P.NC", "G0 X1\r\n");
    CMDIOwnerDrawChildWnd* first = frame->OpenDocumentFile(folder / "P.NC");
    ASSERT_NE(first, nullptr);
    const auto boxes = rig.op.Boxes().size();
    EXPECT_EQ(frame->OpenDocumentFile(folder / "P.NC"), first);  // unchanged: activated, no question
    EXPECT_EQ(rig.op.Boxes().size(), boxes);

    first->Editor()->SetReadOnlyState(false);
    first->Editor()->SetWholeText("G0 X9\r\n");
    rig.op.QueueAnswer(AnswerNo);
    EXPECT_EQ(frame->OpenDocumentFile(folder / "P.NC"), first);
    // rfind with position 0 tests only whether the text starts with these words; more may follow.
    EXPECT_EQ(rig.op.Boxes().back().text.rfind("File P.NC is already open.", 0), 0u);

    rig.op.QueueAnswer(AnswerYes);  // reload: the changes go, the file comes back
    // A reload may hand back another window, so the test goes on with the returned pointer and no
    // longer uses first.
    CMDIOwnerDrawChildWnd* again = frame->OpenDocumentFile(folder / "P.NC");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Editor()->GetWholeText(), "G0 X1\r\n");

    again->Document()->LockForRun(true);
    EXPECT_EQ(frame->OpenDocumentFile(folder / "P.NC"), nullptr);
    EXPECT_EQ(rig.op.Boxes().back().text.rfind("This file is currently in use.", 0), 0u);
    // Released before TearDown, because a document in use refuses to close.
    again->Document()->LockForRun(false);
}

TEST_F(DocumentFixture, EmptyUntitledDocumentMakesWayForAnOpenedFile)
{
    frame->NewDocument();
    WriteFile(folder / "Q.NC", "M30\r\n");
    ASSERT_NE(frame->OpenDocumentFile(folder / "Q.NC"), nullptr);
    // Runs the events still pending from the replaced window before the windows are counted.
    QApplication::processEvents();
    ASSERT_EQ(frame->DocumentFrames().size(), 1);
    EXPECT_EQ(frame->DocumentFrames().front()->Document()->Title(), "Q.NC");
}

TEST_F(DocumentFixture, RunLockRestoresReadOnlyAndModified)
{
    CMDIOwnerDrawChildWnd* doc = frame->NewDocument();
    doc->Editor()->SetWholeText("G0 X1\r\n");
    ASSERT_TRUE(doc->Document()->IsModified());
    doc->Document()->LockForRun(true);
    EXPECT_TRUE(doc->Editor()->isReadOnly());
    // The running document is asked of the class, not of a window, so a lock left on would be seen
    // beyond this document.
    EXPECT_EQ(CNCDoc::RunningDocument(), doc->Document());
    EXPECT_FALSE(frame->Commands().State(cmd::Lock).enabled);
    doc->close();  // refused while in use
    // Gives a close that was merely delayed the chance to happen, so that the count proves a
    // refusal.
    QApplication::processEvents();
    EXPECT_EQ(frame->DocumentFrames().size(), 1);
    EXPECT_EQ(rig.op.Boxes().back().text, "You can't close a file while it is in use!");
    doc->Document()->LockForRun(false);
    // Unlocking brings back the state from before the run: this document was editable and
    // modified, and is both again.
    EXPECT_FALSE(doc->Editor()->isReadOnly());
    EXPECT_TRUE(doc->Document()->IsModified());
    EXPECT_EQ(CNCDoc::RunningDocument(), nullptr);
}

TEST_F(DocumentFixture, FailedSaveLeavesTheFileWhole)
{
    WriteFile(folder / "R.NC", "G0 X1\r\nM30\r\n");
    CMDIOwnerDrawChildWnd* doc = frame->OpenDocumentFile(folder / "R.NC");
    ASSERT_NE(doc, nullptr);
    doc->Editor()->SetReadOnlyState(false);
    doc->Editor()->SetWholeText("changed");
    // This replaces the whole permission set, leaving the file readable by its owner and writable
    // by nobody, so the save has to fail.
    std::filesystem::permissions(folder / "R.NC", std::filesystem::perms::owner_read);
    EXPECT_FALSE(doc->Document()->SaveTo(folder / "R.NC", true));
    EXPECT_EQ(ReadFile(folder / "R.NC"), "G0 X1\r\nM30\r\n");
    // The edits exist only in the editor now, so the document must still count as unsaved.
    EXPECT_TRUE(doc->Document()->IsModified());
}

TEST_F(DocumentFixture, AutosaveKeepsModifiedAndSeparatesNamesakes)
{
    std::filesystem::create_directories(folder / "one");
    std::filesystem::create_directories(folder / "two");
    WriteFile(folder / "one" / "PART.NC", "G0 X1\r\n");
    WriteFile(folder / "two" / "PART.NC", "G0 X2\r\n");
    CMDIOwnerDrawChildWnd* a = frame->OpenDocumentFile(folder / "one" / "PART.NC");
    CMDIOwnerDrawChildWnd* b = frame->OpenDocumentFile(folder / "two" / "PART.NC");
    ASSERT_TRUE(a && b);
    for (auto* d : {a, b}) {
        d->Editor()->SetReadOnlyState(false);
        // Both files end in CR LF, so the appended block becomes a line of its own.
        d->Editor()->append("M30\r\n");
    }
    app->Prefs().autoSaveDir = (rig.root / "gone").string();  // a folder that is not there: the data folder
    frame->AutosaveDocuments();
    // An autosave is no save: the program's own file is still behind the editor.
    EXPECT_TRUE(a->Document()->IsModified());
    EXPECT_NE(a->Document()->AutoSavePath(), b->Document()->AutoSavePath());
    EXPECT_EQ(a->Document()->AutoSavePath().parent_path(), rig.DataFolder());
    // Both documents would use PART.bak. One gets it and the other a different name; which of them
    // comes first is left open.
    EXPECT_TRUE(a->Document()->AutoSavePath().filename() == "PART.bak" ||
                b->Document()->AutoSavePath().filename() == "PART.bak");
    EXPECT_EQ(ReadFile(a->Document()->AutoSavePath()), "G0 X1\r\nM30\r\n");
    EXPECT_EQ(frame->StatusText(), "AutoSave Complete");
    EXPECT_TRUE(a->Document()->SaveTo(a->Document()->Path(), true));  // a real save removes the copy
    EXPECT_TRUE(a->Document()->AutoSavePath().empty());
}

}  // namespace
