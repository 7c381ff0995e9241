/*
 * Keeps one settings object for the program and moves its values to and from the profile. Both
 * colouring setters compare before they store, so changed goes out only for a real difference.
 * Loading uses those setters, so a view connected earlier hears of loaded colours, while the
 * search texts and flags are plain fields that change in silence.
 */
#include "shell/editor/EditorSettings.h"

#include "core/base/AppProfile.h"

EditorSettings& EditorSettings::Instance()
{
    static EditorSettings settings;
    return settings;
}

QColor EditorSettings::CommentQColor() const
{
    return ColorFromValue(commentColor_);
}

void EditorSettings::SetShowSyntax(bool on)
{
    if (on == showSyntax_) return;
    showSyntax_ = on;
    emit changed();
}

void EditorSettings::SetCommentColor(std::uint32_t colour)
{
    // The top byte goes before the comparison: 0xFF008000 equals a stored 0x008000 and announces
    // nothing.
    colour &= 0xFFFFFF;
    if (colour == commentColor_) return;
    commentColor_ = colour;
    emit changed();
}

QColor ColorFromValue(std::uint32_t value)
{
    // Red sits in the lowest byte, so 0x8000 gives red 0, green 128 and blue 0.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::uint32_t ValueFromColor(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

void LoadSaveEditorSettings(AppProfile& profile, bool save)
{
    EditorSettings& s = EditorSettings::Instance();
    if (save) {
        profile.WriteUiString("Editor", "SearchString", s.searchString.toStdString());
        profile.WriteUiString("Editor", "ReplaceString", s.replaceString.toStdString());
        profile.WriteUiString("Editor", "ReplaceWithString", s.replaceWithString.toStdString());
        // Only the low 16 bits of the flags are stored, and the load below applies the same mask.
        profile.WriteUiInt("Editor", "Flags", s.flags & 0xFFFF);
        profile.WriteUiInt("Editor", "ShowSyntax", s.ShowSyntax() ? 1 : 0);
        profile.WriteUiInt("Editor", "CommentColor", static_cast<int>(s.CommentColor()));
        return;
    }
    s.searchString = QString::fromStdString(profile.GetUiString("Editor", "SearchString", ""));
    s.replaceString = QString::fromStdString(profile.GetUiString("Editor", "ReplaceString", ""));
    s.replaceWithString = QString::fromStdString(profile.GetUiString("Editor", "ReplaceWithString", ""));
    s.flags = profile.GetUiInt("Editor", "Flags", EditorSettings::kSearchDown | EditorSettings::kMatchCase) & 0xFFFF;
    s.SetShowSyntax(profile.GetUiInt("Editor", "ShowSyntax", 0) != 0);
    s.SetCommentColor(static_cast<std::uint32_t>(
        profile.GetUiInt("Editor", "CommentColor", static_cast<int>(EditorSettings::kDefaultCommentColor))));
}
