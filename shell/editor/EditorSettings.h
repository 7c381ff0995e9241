#pragma once
// The editor settings of the program, section "Editor" of the user-interface settings file: the texts of
// the find and replace dialogs, their flags, and the syntax colouring of the NC views (on or off, and
// the comment colour). A change of the colouring is announced once to every NC view, which repaints.
//
//   EditorSettings::Instance().SetShowSyntax(true);     // every view repaints, once
//   LoadSaveEditorSettings(profile, false);              // at start

#include <QColor>
#include <QObject>
#include <QString>
#include <cstdint>

class AppProfile;

class EditorSettings final : public QObject {
    Q_OBJECT
public:
    // Flags of the find and replace dialogs.
    enum SearchFlag : int { kSearchDown = 0x1, kWholeWord = 0x2, kMatchCase = 0x4 };
    static constexpr std::uint32_t kDefaultCommentColor = 0x8000;  // dark green, as 0x00BBGGRR

    static EditorSettings& Instance();

    QString searchString;
    QString replaceString;
    QString replaceWithString;
    int flags = kSearchDown | kMatchCase;

    bool ShowSyntax() const { return showSyntax_; }
    std::uint32_t CommentColor() const { return commentColor_; }
    QColor CommentQColor() const;
    // Each announces the change (changed) only when the value differs.
    void SetShowSyntax(bool on);
    void SetCommentColor(std::uint32_t colour);

signals:
    // The colouring changed: the NC views repaint.
    void changed();

private:
    bool showSyntax_ = false;
    std::uint32_t commentColor_ = kDefaultCommentColor;
};

// Writes the six keys (save) or reads them with their defaults and applies the colouring.
void LoadSaveEditorSettings(AppProfile& profile, bool save);
// A colour value of the settings (0x00BBGGRR) as a colour, and back.
QColor ColorFromValue(std::uint32_t value);
std::uint32_t ValueFromColor(const QColor& colour);
