#pragma once
// NCLexer: the syntax colouring of NC programs in the editor. A line is cut into its words: G and M
// codes, the block number (N), the other address words (a letter and its value), comments (from a
// block delimiter of the code table, such as "(" or ";", to the end of the line) and errors (a character
// no block may hold, or a letter without a value). With the colouring off every class takes the text
// colour; the paper is the window's colour, or the button face while the view is locked.
//
//   auto* lexer = new NCLexer(editor);
//   editor->setLexer(lexer);
//   lexer->SetColouring(true, QColor(0, 128, 0));

#include <Qsci/qscilexercustom.h>
#include <string>
#include <string_view>
#include <vector>

class NCLexer final : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style : int { kDefault = 0, kComment = 1, kError = 2, kCode = 3, kBlockNumber = 4, kWord = 5, kStyles = 6 };

    explicit NCLexer(QObject* parent = nullptr);

    const char* language() const override { return "NC"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // The characters that start a comment (the code table's block delimiters).
    void SetDelimiters(const std::string& delimiters) { delimiters_ = delimiters; }
    const std::string& Delimiters() const { return delimiters_; }
    // Colours on or off, the comment colour, the text and paper colours; every style is set again.
    void SetColouring(bool on, const QColor& comment);
    void SetPaperColour(const QColor& paper);
    void SetTextFont(const QFont& font);
    bool Colouring() const { return colouring_; }

    // The styles of one line of text, a style per character (the line end excluded).
    static std::vector<int> StyleLine(std::string_view line, const std::string& delimiters);

private:
    void ApplyColours();

    std::string delimiters_ = "(;%";
    bool colouring_ = false;
    QColor comment_;
    QColor text_;
};
