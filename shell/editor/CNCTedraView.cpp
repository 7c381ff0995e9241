/*
 * Dresses the editor control for NC programs and adds the actions that work on its selection or
 * whole text. Colours flow one way: the settings and the read-only state decide the colouring and
 * the paper, the lexer takes them, and the viewport is repainted. The context menu is chosen from
 * two facts, locked and selected, and filled with actions the owner supplies through callbacks.
 * Evaluation and printing build on the same state, and printing borrows the lexer's paper colour
 * for a while.
 */
#include "shell/editor/CNCTedraView.h"

#include <Qsci/qsciprinter.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPalette>
#include <cstdio>

#include "core/context/MachineContext.h"
#include "core/language/ExpressionEvaluator.h"
#include "shell/base/CommandIds.h"
#include "shell/editor/EditorFont.h"
#include "shell/editor/EditorSettings.h"
#include "shell/editor/NCLexer.h"

namespace {

constexpr int kLineNumberMargin = 0;
constexpr int kLongestEvaluated = 128;  // a longer selection is not read

}  // namespace

CNCTedraView::CNCTedraView(QWidget* parent) : CTedraEdit(parent), lexer_(new NCLexer(this))
{
    // The context may be missing or hold no delimiters; the lexer then keeps its own.
    if (MachineContext* context = GetMachineContext(); context && !context->blockDelimiters.empty())
        lexer_->SetDelimiters(context->blockDelimiters);
    setLexer(lexer_);
    setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
    setMarginLineNumbers(kLineNumberMargin, true);
    connect(this, &QsciScintilla::linesChanged, this, &CNCTedraView::UpdateMarginWidth);
    // Settings changes reach each open view through this signal; passing this as the context
    // object ends the connection when the view is destroyed.
    connect(&EditorSettings::Instance(), &EditorSettings::changed, this, [this] {
        ApplySyntaxSettings();
        ++syntaxRepaints_;
        viewport()->update();
    });
    SetEditorFont(FallbackEditorFont());
    ApplySyntaxSettings();
}

QColor CNCTedraView::PaperColour() const
{
    // A locked view shows the button face; an editable one the window's colour.
    return QApplication::palette().color(isReadOnly() ? QPalette::Button : QPalette::Base);
}

void CNCTedraView::ApplySyntaxSettings()
{
    const EditorSettings& settings = EditorSettings::Instance();
    lexer_->SetColouring(settings.ShowSyntax(), settings.CommentQColor());
    lexer_->SetPaperColour(PaperColour());
    recolor();
}

// The paper depends on isReadOnly(), so the base class must switch the state before the colour is
// asked for.
void CNCTedraView::SetReadOnlyState(bool on)
{
    CTedraEdit::SetReadOnlyState(on);
    lexer_->SetPaperColour(PaperColour());
    viewport()->update();
}

// The margin width is measured in the margin's font, so it is worked out again after the font is
// set.
void CNCTedraView::SetEditorFont(const QFont& font)
{
    font_ = font;
    lexer_->SetTextFont(font);
    setMarginsFont(font);
    UpdateMarginWidth();
}

// The width is that of a sample text: 1200 lines measure "01200", 20 lines measure "099". The
// floor of 99 keeps the margin from shifting while a short program grows.
void CNCTedraView::UpdateMarginWidth()
{
    // Room for the longest line number and a little space.
    setMarginWidth(kLineNumberMargin, QString("0%1").arg(std::max(lines(), 99)));
}

CNCTedraView::Popup CNCTedraView::ContextPopup() const
{
    const bool selection = hasSelectedText();
    if (isReadOnly()) return selection ? Popup::LockSel : Popup::LockNoSel;
    return selection ? Popup::Sel : Popup::NoSel;
}

// An id of 0 stands for a separator. Ids for which commandAction gives no action are left out, and
// without a running callback the program counts as not running. The menu only refers to the
// actions; it does not own them.
QMenu* CNCTedraView::BuildContextMenu(QWidget* parent)
{
    static const std::vector<int> kNoSel = {cmd::EditUndo, cmd::EditRedo, 0, cmd::EditPaste, cmd::EditSelectAll, 0,
                                            cmd::EditFind, cmd::EditReplace, cmd::GoToLine, cmd::DeleteLine, 0,
                                            cmd::Lock};
    static const std::vector<int> kSel = {cmd::EditUndo, cmd::EditRedo, 0, cmd::EditCut, cmd::EditCopy,
                                          cmd::EditPaste, cmd::EditClear, 0, cmd::EvaluateSelection,
                                          cmd::EditSelectAll, 0, cmd::EditFind, cmd::EditReplace, 0, cmd::Lock};
    static const std::vector<int> kLockNoSel = {cmd::EditSelectAll, 0, cmd::EditFind, cmd::GoToLine, 0, cmd::Lock};
    static const std::vector<int> kLockSel = {cmd::EditCopy, cmd::EditSelectAll, 0, cmd::EditFind, cmd::GoToLine, 0,
                                              cmd::Lock};
    static const std::vector<int> kNotRunning = {0, cmd::QuickRun, cmd::QuickVerify, cmd::EstimateRuntime};
    const Popup popup = ContextPopup();
    const std::vector<int>& items = popup == Popup::NoSel ? kNoSel
                                    : popup == Popup::Sel ? kSel
                                    : popup == Popup::LockNoSel ? kLockNoSel
                                                                : kLockSel;
    auto* menu = new QMenu(parent);
    // Indexed by the Popup value, so the names must stay in the order of that enum.
    const char* names[] = {"Edit:NoSel", "Edit:Sel", "Edit:LockNoSel", "Edit:LockSel"};
    menu->setObjectName(names[static_cast<int>(popup)]);
    const auto add = [&](int id) {
        if (id == 0) {
            menu->addSeparator();
        } else if (QAction* action = commandAction ? commandAction(id) : nullptr) {
            menu->addAction(action);
        }
    };
    for (int id : items) add(id);
    if (!(running && running()))
        for (int id : kNotRunning) add(id);
    return menu;
}

void CNCTedraView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = BuildContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes; otherwise each
    // right click would leave one behind until the view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool CNCTedraView::CanEvaluateSelection() const
{
    // The Cut query already means a selection in an editable view, which is just what replacing
    // the selection needs.
    if (!QueryCommand(EditCommand::Cut)) return false;
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    return fromLine == toLine;
}

bool CNCTedraView::EvaluateSelection()
{
    if (!CanEvaluateSelection()) return false;
    const std::string text = GetSelText();
    // The limit itself is refused: 127 bytes is the longest text evaluated. This refusal is
    // silent, unlike an invalid expression.
    if (text.size() >= kLongestEvaluated) return false;
    int status = kExprOk;
    const double value = EvaluateExpression(text, &status);
    if (status != kExprOk) {
        if (beep)
            beep();
        else
            QApplication::beep();
        return false;
    }
    char result[64];
    // "%g" keeps six significant digits and drops trailing zeros: 2.50 is written as 2.5, a third
    // as 0.333333.
    std::snprintf(result, sizeof result, "%g", value);
    ReplaceSel(result);
    return true;
}

void CNCTedraView::PrintTo(QPrinter& printer)
{
    // printRange belongs to QsciPrinter, so a plain QPrinter only lends its output format, file
    // name and page layout to a local one that does the printing.
    auto* scintillaPrinter = dynamic_cast<QsciPrinter*>(&printer);
    QsciPrinter fallback(QPrinter::HighResolution);
    QsciPrinter& target = scintillaPrinter ? *scintillaPrinter : fallback;
    if (!scintillaPrinter) {
        target.setOutputFormat(printer.outputFormat());
        target.setOutputFileName(printer.outputFileName());
        target.setPageLayout(printer.pageLayout());
    }
    // Printed on white, whatever the face; a locked view is grey again afterwards.
    const bool locked = isReadOnly();
    lexer_->SetPaperColour(QApplication::palette().color(QPalette::Base));
    target.printRange(this);
    // An editable view's paper is already the Base colour, so only a locked view needs its own
    // colour put back.
    if (locked) lexer_->SetPaperColour(PaperColour());
    viewport()->update();
}
