// The NC editor as its users meet it: the font (a stored Windows description, the fallback, Select Font
// on screen), line numbers, find and replace, printing, the context menus with Quick Run, Evaluate
// Selection, the syntax colours and their settings, the locked view's face and Save As.
#include <gtest/gtest.h>

#include <Qsci/qsciprinter.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CDlgFindReplace.h"
#include "shell/editor/CNCTedraView.h"
#include "shell/editor/EditorFont.h"
#include "shell/editor/EditorSettings.h"
#include "shell/editor/NCLexer.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

TEST(EditorFontDescription, WindowsHeightsConvertToTheSameSize)
{
    TestApplication();
    const struct {
        long height;
        const char* face;
        int points;     // 0: not usable, the fallback's 10 points
    } cases[] = {
        {-13, "Courier New", 10},  // what a 10-point font is stored as
        {-16, "Courier New", 12},
        {-11, "Courier New", 8},
        {16, "Courier New", 10},   // a cell height holds the space above the character
        {-2, "Courier New", 0},    // two pixels: no usable size
        {0, "Courier New", 0},
        {-200, "Courier New", 0},
        {-13, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EditorFontInfo info;
        info.height = c.height;
        info.face = c.face;
        EXPECT_EQ(IsUsableEditorFont(info), c.points != 0);
        if (c.points) {
            EXPECT_EQ(ToQFont(info).pointSize(), c.points);
        }
    }
    // What is stored after a choice in points comes back as the same points.
    for (int points = 6; points <= 30; ++points) {
        QFont font("DejaVu Sans Mono");
        font.setPointSize(points);
        EXPECT_EQ(ToQFont(FromQFont(font)).pointSize(), points);
    }
    EXPECT_EQ(FallbackEditorFont().pointSize(), 10);
    EXPECT_TRUE(HasEvenAsciiAdvance(FallbackEditorFont()));
}

TEST(EditorFontDescription, EvenAdvanceIsMeasuredOnEveryAsciiCharacter)
{
    TestApplication();
    const struct {
        const char* family;
        bool even;
    } cases[] = {
        {"DejaVu Sans Mono", true},
        {"Noto Sans Mono", true},  // though Qt does not call it fixed-pitch
        {"DejaVu Sans", false},    // its digits alone would pass: they are all of one width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        QFont font(c.family);
        font.setPointSize(10);
        ASSERT_EQ(QFontInfo(font).family().toStdString(), c.family) << "installed by scripts/install-deps.sh";
        EXPECT_EQ(HasEvenAsciiAdvance(font), c.even);
    }
}

// The desktop's monospace when it advances evenly. CTest runs this again under font set-ups whose monospace
// is a proportional face (tests/shell/ui/CMakeLists.txt), naming in WKAV_FALLBACK_FACE the one face there that
// advances evenly: the fallback must be that face, whatever Qt says of its pitch.
TEST(EditorFallbackFont, IsTheDesktopsMonospaceOrAFaceOfEvenAdvance)
{
    TestApplication();
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont fallback = FallbackEditorFont();
    EXPECT_TRUE(HasEvenAsciiAdvance(fallback));
    if (const char* face = std::getenv("WKAV_FALLBACK_FACE")) {
        ASSERT_FALSE(HasEvenAsciiAdvance(system)) << "the set-up no longer shows a proportional monospace";
        EXPECT_EQ(fallback.family().toStdString(), face);  // the name the settings keep
        EXPECT_EQ(QFontInfo(fallback).family().toStdString(), face);
    } else if (HasEvenAsciiAdvance(system)) {
        EXPECT_EQ(fallback.family().toStdString(), system.family().toStdString());
    }
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = rig.Started();
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        SetOperator(app->Operator());
        app->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return DefaultAnswer(box);
        });
    }
    void TearDown() override
    {
        if (app) {
            if (IsRunInProgress()) {
                StopRun(app->Control()->Context());
                PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); });
            }
            app->ExitInstance();
        }
        SetOperator(&rig.op);
        EditorSettings::Instance().SetShowSyntax(false);
        EditorSettings::Instance().SetCommentColor(EditorSettings::kDefaultCommentColor);
        EditorSettings::Instance().searchString.clear();
    }
    CMDIOwnerDrawChildWnd* Open(const std::string& name, const std::string& text)
    {
        const auto path = rig.root / name;
        std::ofstream(path, std::ios::binary) << text;
        return frame->OpenDocumentFile(path);
    }
    CMDIOwnerDrawChildWnd* Editable(const std::string& text)
    {
        CMDIOwnerDrawChildWnd* window = frame->NewDocument();
        window->Editor()->SetWholeText(text);
        return window;
    }

    ShellRig rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(EditorFixture, FontAndLineNumbersShowOnScreen)
{
    CMDIOwnerDrawChildWnd* a = Editable("G0 X1\r\nM30\r\n");
    // No font stored: a readable monospace of 10 points.
    EXPECT_EQ(a->Editor()->EditorFont().pointSize(), 10);
    EXPECT_GT(a->Editor()->marginWidth(0), 0);
    const int before = a->Editor()->textHeight(0);
    frame->askFont = [](QFont& font) {
        font.setPointSize(20);
        return true;
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::SelectFont));
    EXPECT_EQ(a->Editor()->EditorFont().pointSize(), 20);
    EXPECT_GT(a->Editor()->textHeight(0), before * 3 / 2);  // the lines on screen grew with it
    EXPECT_EQ(LoadEditorFont(*app->Profile()).height, -27);
    // Kept for every editor opened later, in the Windows form.
    EXPECT_EQ(app->Profile()->GetUiString("Document", "FontInfo", "").substr(0, 4), "-27 ");
    CMDIOwnerDrawChildWnd* b = Editable("M30\r\n");
    EXPECT_EQ(b->Editor()->EditorFont().pointSize(), 20);
}

TEST_F(EditorFixture, FindFindAgainAndReplace)
{
    CMDIOwnerDrawChildWnd* window = Editable("G0 X1\r\ng1 x2\r\nG0 X3\r\n");
    CNCTedraView* editor = window->Editor();
    editor->setCursorPosition(0, 0);
    // Find: the dialog searches the active window and keeps the text for F3.
    CDlgFindReplace* find = window->ShowFindDialog(false);
    find->FindText()->setText("x");
    find->MatchCase()->setChecked(false);
    ASSERT_TRUE(find->FindNext());
    EXPECT_EQ(editor->GetSel(), (EditSelection{3, 4, 1, 1}));
    EXPECT_EQ(EditorSettings::Instance().searchString, "x");
    ASSERT_TRUE(frame->Commands().Execute(cmd::SearchForward));  // F3
    EXPECT_EQ(editor->GetSel(), (EditSelection{3, 4, 2, 2}));
    ASSERT_TRUE(frame->Commands().Execute(cmd::SearchBackward));  // Shift+F3
    EXPECT_EQ(editor->GetSel(), (EditSelection{3, 4, 1, 1}));
    // Match case: the lower-case x is passed over; at the end the search goes round.
    find->MatchCase()->setChecked(true);
    find->FindText()->setText("X");
    editor->setCursorPosition(2, 0);
    ASSERT_TRUE(find->FindNext());
    EXPECT_EQ(editor->GetSel(), (EditSelection{3, 4, 3, 3}));
    ASSERT_TRUE(find->FindNext());
    EXPECT_EQ(editor->GetSel(), (EditSelection{3, 4, 1, 1}));
    find->FindText()->setText("Z");
    EXPECT_FALSE(find->FindNext());
    EXPECT_EQ(find->Note(), "Cannot find \"Z\".");
    find->close();

    // Replace: one at a time, then all; all of them are one step to undo.
    CDlgFindReplace* replace = window->ShowFindDialog(true);
    ASSERT_TRUE(replace->IsReplace());
    replace->FindText()->setText("G0");
    replace->ReplaceText()->setText("G01");
    editor->setCursorPosition(0, 0);
    EXPECT_FALSE(replace->Replace());  // nothing selected yet: the first match is selected
    EXPECT_TRUE(replace->Replace());
    EXPECT_EQ(editor->GetWholeText(), "G01 X1\r\ng1 x2\r\nG0 X3\r\n");
    replace->WholeWord()->setChecked(true);  // G01 holds G0, but not as a word
    EXPECT_EQ(replace->ReplaceAll(), 1);
    EXPECT_EQ(editor->GetWholeText(), "G01 X1\r\ng1 x2\r\nG01 X3\r\n");
    replace->FindText()->setText("1");
    replace->ReplaceText()->setText("11");
    replace->WholeWord()->setChecked(false);
    EXPECT_EQ(replace->ReplaceAll(), 4);  // a replacement that holds the text ends all the same
    EXPECT_EQ(editor->GetWholeText(), "G011 X11\r\ng11 x2\r\nG011 X3\r\n");
    editor->undo();
    EXPECT_EQ(editor->GetWholeText(), "G01 X1\r\ng1 x2\r\nG01 X3\r\n");
    EXPECT_EQ(EditorSettings::Instance().replaceWithString, "11");
    // A locked program is not changed.
    editor->SetReadOnlyState(true);
    EXPECT_EQ(replace->ReplaceAll(), 0);
    replace->close();
}

TEST_F(EditorFixture, PrintingToAFileHoldsTheProgramsLines)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh installs it)";
    CMDIOwnerDrawChildWnd* window = Open("PRINT.NC", "(FACE THE STOCK)\r\nG0 X1.25 Y-2\r\nM30\r\n");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Editor()->isReadOnly());
    const QString pdf = QString::fromStdString((rig.root / "print.pdf").string());
    window->askPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::FilePrint));
    QProcess text;
    text.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* line : {"(FACE THE STOCK)", "G0 X1.25 Y-2", "M30"})
        EXPECT_TRUE(printed.contains(line)) << line << "\n" << printed.toStdString();
    // Printed on white; the locked view is grey again.
    EXPECT_EQ(window->Editor()->Lexer()->paper(NCLexer::kDefault), QApplication::palette().color(QPalette::Button));
}

TEST_F(EditorFixture, LockedViewIsGreyAndEditableViewWhite)
{
    CMDIOwnerDrawChildWnd* window = Editable("M30\r\n");
    NCLexer* lexer = window->Editor()->Lexer();
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor button = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(lexer->paper(NCLexer::kWord), base);
    ASSERT_TRUE(frame->Commands().Execute(cmd::Lock));
    EXPECT_EQ(lexer->paper(NCLexer::kWord), button);
    window->Editor()->SetReadOnlyState(true);
    EXPECT_EQ(lexer->paper(NCLexer::kDefault), button);
    ASSERT_TRUE(frame->Commands().Execute(cmd::Lock));
    EXPECT_EQ(lexer->paper(NCLexer::kComment), base);
}

TEST_F(EditorFixture, ContextMenusFollowTheViewsState)
{
    CMDIOwnerDrawChildWnd* window = Editable("G0 X1\r\nM30\r\n");
    CNCTedraView* editor = window->Editor();
    const auto items = [&] {
        std::unique_ptr<QMenu> menu(editor->BuildContextMenu(nullptr));
        QStringList texts{menu->objectName()};
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().section('\t', 0, 0);
        return texts;
    };
    QStringList noSel = items();
    EXPECT_EQ(noSel.front(), "Edit:NoSel");
    EXPECT_TRUE(noSel.contains("&Paste"));
    EXPECT_FALSE(noSel.contains("Cu&t"));
    EXPECT_EQ(noSel.mid(noSel.size() - 3), (QStringList{"&Quick Run", "Quick &Verify", "&Estimate Runtime"}));
    editor->setSelection(0, 0, 0, 2);
    EXPECT_EQ(items().front(), "Edit:Sel");
    EXPECT_TRUE(items().contains("E&valuate Selection"));
    editor->SetReadOnlyState(true);
    const QStringList lockSel = items();
    EXPECT_EQ(lockSel.front(), "Edit:LockSel");
    EXPECT_TRUE(lockSel.contains("&Copy"));
    EXPECT_FALSE(lockSel.contains("&Paste"));
    editor->setCursorPosition(1, 0);
    EXPECT_EQ(items().front(), "Edit:LockNoSel");
    // While a program runs the run commands are not offered.
    editor->running = [] { return true; };
    EXPECT_FALSE(items().contains("&Quick Run"));
}

TEST_F(EditorFixture, QuickRunFromTheContextMenuRunsFromTheFirstLine)
{
    rig.WriteProgramIni("Settings", "DefaultMachine", "0");
    CMDIOwnerDrawChildWnd* window = Open("QUICK.NC", "G90 G0 X0.4\r\nG0 X0.7\r\nM30\r\n");
    ASSERT_NE(window, nullptr);
    MachineContext* context = app->Control()->Context();
    context->startLine = 5;  // left over from an earlier run
    int asked = 0;
    frame->runStartAnswer = [&](RunStartChoice&) { return ++asked, true; };
    frame->Commands().UpdateAll();
    std::unique_ptr<QMenu> menu(window->Editor()->BuildContextMenu(nullptr));
    QAction* quickRun = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("&Quick Run")) quickRun = a;
    ASSERT_NE(quickRun, nullptr);
    ASSERT_TRUE(quickRun->isEnabled());
    quickRun->trigger();
    EXPECT_EQ(asked, 0);  // no run-start dialog
    EXPECT_EQ(context->startLine, 0);
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }));
    double position[kMaxAxes] = {};
    GetMachinePosition(context, position);
    EXPECT_NEAR(position[0], 0.7, 1e-6);
}

TEST_F(EditorFixture, EvaluateSelectionReplacesAnExpressionByItsValue)
{
    CMDIOwnerDrawChildWnd* window = Editable("X2*3 Y[10/4]\r\nZ1+\r\nF1\r\nF2\r\n");
    CNCTedraView* editor = window->Editor();
    int beeps = 0;
    editor->beep = [&] { ++beeps; };
    const auto evaluate = [&](int line, int from, int to) {
        editor->setSelection(line, from, line, to);
        frame->Commands().UpdateAll();
        return frame->Commands().Execute(cmd::EvaluateSelection);
    };
    ASSERT_TRUE(evaluate(0, 1, 4));
    EXPECT_EQ(editor->GetLine(0), "X6 Y[10/4]");
    ASSERT_TRUE(evaluate(0, 5, 9));
    EXPECT_EQ(editor->GetLine(0), "X6 Y[2.5]");
    ASSERT_TRUE(evaluate(1, 1, 3));  // "1+": missing numbers, only a beep
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(editor->GetLine(1), "Z1+");
    // A selection over two lines is not evaluated; a locked view neither.
    editor->setSelection(2, 1, 3, 2);
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::EvaluateSelection).enabled);
    editor->setSelection(2, 1, 2, 2);
    editor->SetReadOnlyState(true);
    EXPECT_FALSE(frame->Commands().State(cmd::EvaluateSelection).enabled);
}

// The keys of the main window's commands belong to the commands in a program window too: the editor's own bindings
// of them (Ctrl+L cut the line, Ctrl+D duplicated it, Ctrl+T swapped it with the one above, Ctrl+Shift+Z was a
// second Redo) moved blocks of a program unseen. Keys whose command does not run here reach the editor and leave the
// text as it was, and the editor's keys that change the text unseen are off. Cut, copy and undo pressed at once
// after the change that allows them still run.
TEST_F(EditorFixture, TheCommandsKeysRunTheCommandsAndNeverEditTheProgramUnseen)
{
    const std::string program = "(island)\r\nG0 X0 Y0\r\nM3 S3000\r\nG1 Z-4.3 F5\r\nM30\r\n";
    CMDIOwnerDrawChildWnd* window = Editable(program);
    CNCTedraView* editor = window->Editor();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    const auto place = [&] {
        editor->SetReadOnlyState(false);
        editor->setFocus();
        editor->setCursorPosition(3, 2);  // in "G1 Z-4.3 F5", below "M3 S3000"
        frame->Commands().UpdateAll();
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;  // 0: no command has the key
    } cases[] = {
        {Qt::Key_L, Qt::ControlModifier, cmd::Lock},
        {Qt::Key_D, Qt::ControlModifier, cmd::Show3D},
        {Qt::Key_T, Qt::ControlModifier, cmd::ToolLibrary},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, cmd::ZeroPosition},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, cmd::FeedOverrideUp},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, cmd::FeedOverrideDown},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, 0},  // line delete
        {Qt::Key_U, Qt::ControlModifier, 0},                      // lower case
        {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, 0},  // upper case
    };
    for (const auto& c : cases) {
        const QString name = QKeySequence(QKeyCombination(c.modifiers, c.key)).toString();
        SCOPED_TRACE(name.toStdString());
        place();
        editor->setSelection(3, 0, 3, 2);  // the case changes need a selection
        QAction* action = c.command ? frame->Commands().Action(c.command) : nullptr;
        const bool runs = action && action->isEnabled();
        std::unique_ptr<QSignalSpy> ran(action ? new QSignalSpy(action, &QAction::triggered) : nullptr);
        QTest::keyClick(editor, c.key, c.modifiers);
        EXPECT_EQ(editor->GetWholeText(), program);
        if (ran) {
            EXPECT_EQ(ran->count(), runs ? 1 : 0);
        }
    }
    // Ctrl+L locked the program: it is the Lock command's.
    place();
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->GetWholeText(), program);

    // Typing, then Ctrl+Z before any update pass: Undo runs.
    place();
    QTest::keyClicks(editor, "X");
    ASSERT_NE(editor->GetWholeText(), program);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->GetWholeText(), program);
    // Shift+End, then Ctrl+C and Ctrl+X at once: the line's end copied and cut.
    place();
    QApplication::clipboard()->clear();
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), " Z-4.3 F5");
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor->GetLine(3), "G1");
}

TEST(NCSyntax, EachTokenClassTakesItsStyle)
{
    using S = NCLexer;
    const struct {
        const char* line;
        const char* styles;  // one digit a character: the NCLexer style
    } cases[] = {
        {"N10 G01 X1.5 F20", "4440333055550555"},
        {"G0 X-2 (FACE IT)", "3305550111111111"},
        {"M30 ; end", "333011111"},
        {"G1 X Y2", "3302055"},      // a letter without a value is an error
        {"G1 X[2*3]", "330555555"},  // an expression in brackets belongs to its word
        {"G1 X1 @", "3305502"},      // no block holds "@"
        {"%", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string got;
        for (int style : S::StyleLine(c.line, "(;%")) got += static_cast<char>('0' + style);
        EXPECT_EQ(got, c.styles);
    }
}

TEST_F(EditorFixture, SyntaxColoursFollowTheEditorSettings)
{
    CMDIOwnerDrawChildWnd* window = Editable("G0 X1 (NOTE)\r\n");
    CNCTedraView* editor = window->Editor();
    NCLexer* lexer = editor->Lexer();
    // The editor styles the text with the lexer's classes.
    const auto styleAt = [&](int position) {
        return static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, position));
    };
    editor->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(styleAt(0), NCLexer::kCode);
    EXPECT_EQ(styleAt(3), NCLexer::kWord);
    EXPECT_EQ(styleAt(7), NCLexer::kComment);
    // Off (the default): one colour for all. On: each class its own; the comment in the chosen colour.
    const QColor text = lexer->color(NCLexer::kDefault);
    EXPECT_EQ(lexer->color(NCLexer::kComment), text);
    EXPECT_EQ(lexer->color(NCLexer::kError), text);
    EditorSettings& settings = EditorSettings::Instance();
    QSignalSpy changes(&settings, &EditorSettings::changed);
    settings.SetShowSyntax(true);
    settings.SetShowSyntax(true);  // the same value: no second repaint
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(editor->SyntaxRepaints(), 1);
    EXPECT_EQ(lexer->color(NCLexer::kComment), QColor(0, 128, 0));
    EXPECT_EQ(lexer->color(NCLexer::kError), QColor(255, 0, 0));
    EXPECT_NE(lexer->color(NCLexer::kCode), text);
    settings.SetCommentColor(0x0000FF);  // red, as 0x00BBGGRR
    EXPECT_EQ(lexer->color(NCLexer::kComment), QColor(255, 0, 0));
    EXPECT_EQ(editor->SyntaxRepaints(), 2);

    // The "Editor" section keeps them for the next start.
    settings.searchString = "X1";
    settings.replaceString = "G0";
    settings.replaceWithString = "G00";
    settings.flags = EditorSettings::kWholeWord;
    LoadSaveEditorSettings(*app->Profile(), true);
    EXPECT_EQ(app->Profile()->GetUiInt("Editor", "CommentColor", 0), 0xFF);
    settings.SetShowSyntax(false);
    settings.searchString.clear();
    settings.flags = 0;
    LoadSaveEditorSettings(*app->Profile(), false);
    EXPECT_TRUE(settings.ShowSyntax());
    EXPECT_EQ(settings.CommentColor(), 0xFFu);
    EXPECT_EQ(settings.searchString, "X1");
    EXPECT_EQ(settings.replaceString, "G0");
    EXPECT_EQ(settings.replaceWithString, "G00");
    EXPECT_EQ(settings.flags, EditorSettings::kWholeWord);
    // Without a section: the defaults.
    app->Profile()->WriteUiString("Editor", "ShowSyntax", "");
    app->Profile()->WriteUiString("Editor", "CommentColor", "");
    app->Profile()->WriteUiString("Editor", "Flags", "");
    LoadSaveEditorSettings(*app->Profile(), false);
    EXPECT_FALSE(settings.ShowSyntax());
    EXPECT_EQ(settings.CommentColor(), EditorSettings::kDefaultCommentColor);
    EXPECT_EQ(settings.flags, 5);
}

TEST_F(EditorFixture, SaveAsProposesTheDocumentsNameFolderAndFilters)
{
    std::filesystem::create_directories(rig.root / "jobs");
    const auto path = rig.root / "jobs" / "pocket.nc";
    std::ofstream(path) << "M30\r\n";
    CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
    ASSERT_NE(window, nullptr);
    SaveAsRequest asked;
    window->askSaveName = [&](const SaveAsRequest& request) {
        asked = request;
        return (rig.root / "jobs" / "copy.nc").string();
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::FileSaveAs));
    EXPECT_EQ(asked.title, "Save As");
    EXPECT_EQ(asked.proposed.toStdString(), path.string());
    EXPECT_EQ(asked.filters, "Program Files (*.NC) (*.NC *.nc);;All Files (*.*) (*)");
    EXPECT_EQ(window->Document()->Path(), rig.root / "jobs" / "copy.nc");
    // An untitled program is proposed in the default folder, never where the settings are.
    CMDIOwnerDrawChildWnd* untitled = frame->NewDocument();
    const SaveAsRequest fresh = untitled->SaveAsProposal();
    EXPECT_EQ(std::filesystem::path(fresh.proposed.toStdString()).parent_path(),
              std::filesystem::path(app->Prefs().defaultDir));
    EXPECT_EQ(std::filesystem::path(fresh.proposed.toStdString()).filename(), "Untitled.NC");
    EXPECT_NE(std::filesystem::path(fresh.proposed.toStdString()).parent_path(), app->DataFolder());
}

}  // namespace
