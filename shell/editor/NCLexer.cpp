/*
 * Cuts NC text into styled runs for the Scintilla editor. styleText widens the requested range to
 * whole lines, fetches the bytes of each and has StyleLine give one style per byte. StyleLine
 * needs only the line and the delimiters, so nothing carries over between lines. Styles are
 * assigned whether or not colouring is on; ApplyColours alone decides how they look.
 */
#include "shell/editor/NCLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cctype>

namespace {

// Tells whether a letter is followed by a value: the characters after X in X-1.5, X.5 and X[1+2]
// pass, the Y in XY does not.
bool IsValueStart(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '[' || c == '#';
}

// Characters a block holds outside its words: blanks, the block start and skip marks, and what an
// expression in brackets is made of.
bool IsPlain(char c)
{
    return c == ' ' || c == '\t' || c == '$' || c == '/' || c == '=' || c == '\r' || c == '\n';
}

}  // namespace

NCLexer::NCLexer(QObject* parent) : QsciLexerCustom(parent), comment_(0, 128, 0)
{
    // Must be set before ApplyColours, which gives this colour to every style.
    text_ = QApplication::palette().color(QPalette::Text);
    ApplyColours();
}

QString NCLexer::description(int style) const
{
    switch (style) {
    case kDefault: return "Default";
    case kComment: return "Comment";
    case kError: return "Error";
    case kCode: return "G and M code";
    case kBlockNumber: return "Block number";
    case kWord: return "Address word";
    default: return {};
    }
}

// With the delimiter "(", the line "N10 G1 X-2.5 (cut" gives N10 as block number, G1 as code,
// X-2.5 as word and the rest from the bracket as comment; the blanks between stay default.
std::vector<int> NCLexer::StyleLine(std::string_view line, const std::string& delimiters)
{
    std::vector<int> styles(line.size(), kDefault);
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (delimiters.find(c) != std::string::npos) {
            for (std::size_t k = i; k < line.size(); ++k) styles[k] = kComment;
            break;
        }
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper >= 'A' && upper <= 'Z') {
            // A letter and its value: digits, a point, a sign, or an expression in brackets.
            std::size_t end = i + 1;
            while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
            // Blanks may stand between a letter and its value, so "X 10" is one word. In "X Y1"
            // only the X is an error, and the scan resumes right after it.
            if (end >= line.size() || !IsValueStart(line[end])) {
                styles[i] = kError;
                ++i;
                continue;
            }
            if (line[end] == '[') {
                // The depth count lets brackets nest: X[1+[2*3]] ends at the second closing
                // bracket. An expression left open takes the rest of the line.
                int depth = 0;
                for (; end < line.size(); ++end) {
                    if (line[end] == '[') ++depth;
                    if (line[end] == ']' && --depth == 0) {
                        ++end;
                        break;
                    }
                }
            } else {
                if (line[end] == '-' || line[end] == '+' || line[end] == '#') ++end;
                while (end < line.size() &&
                       (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.'))
                    ++end;
            }
            const int style = upper == 'G' || upper == 'M' ? kCode : upper == 'N' ? kBlockNumber : kWord;
            for (std::size_t k = i; k < end; ++k) styles[k] = style;
            i = end;
            continue;
        }
        // Digits and points outside a word keep the default style; other characters that IsPlain
        // does not accept are errors.
        if (!IsPlain(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '.') styles[i] = kError;
        ++i;
    }
    return styles;
}

void NCLexer::styleText(int start, int end)
{
    QsciScintilla* editor = this->editor();
    if (!editor || end <= start) return;
    // A style depends only on its line: restyle from the start of the first line touched.
    int line = 0, index = 0;
    editor->lineIndexFromPosition(start, &line, &index);
    start = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
    startStyling(start);
    const int lastLine = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
    for (int l = line; l <= lastLine; ++l) {
        const int from = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l));
        // This position lies before the line end characters, so they never reach StyleLine.
        const int to = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, l));
        const int next = l + 1 < editor->lines()
                             ? static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l + 1))
                             : to;
        // The range comes back with a terminating NUL.
        const QByteArray bytes = editor->bytes(from, to);
        const std::size_t length = static_cast<std::size_t>(std::max(to - from, 0));
        const std::vector<int> styles =
            StyleLine(std::string_view(bytes.constData(), std::min<std::size_t>(length, bytes.size())), delimiters_);
        // Runs of one style, then the line end.
        std::size_t k = 0;
        // Equal neighbours go out in one call: styles 4 4 4 0 3 3 become runs of 3, 1 and 2.
        while (k < styles.size()) {
            std::size_t run = k + 1;
            while (run < styles.size() && styles[run] == styles[k]) ++run;
            setStyling(static_cast<int>(run - k), styles[k]);
            k = run;
        }
        // setStyling moves on from where the last call ended, so the line end must be counted too,
        // or the styles of the following lines would shift.
        if (next > to) setStyling(next - to, kDefault);
    }
}

void NCLexer::SetColouring(bool on, const QColor& comment)
{
    colouring_ = on;
    comment_ = comment;
    ApplyColours();
}

void NCLexer::SetPaperColour(const QColor& paper)
{
    setDefaultPaper(paper);
    // Style -1 stands for all styles, so the paper is the same behind each class of word.
    setPaper(paper, -1);
}

void NCLexer::SetTextFont(const QFont& font)
{
    setDefaultFont(font);
    setFont(font, -1);
}

// The text colour goes to all styles first, which makes the early return enough to switch
// colouring off. With colouring on, kDefault still keeps it.
void NCLexer::ApplyColours()
{
    setDefaultColor(text_);
    setColor(text_, -1);
    if (!colouring_) return;
    setColor(comment_, kComment);
    setColor(QColor(255, 0, 0), kError);
    setColor(QColor(0, 0, 160), kCode);
    setColor(QColor(128, 128, 128), kBlockNumber);
    setColor(QColor(128, 0, 96), kWord);
}
