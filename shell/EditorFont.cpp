/*
 * Moves the editor font between the settings file, a plain struct of numbers plus face name, and
 * Qt's QFont. Saving and loading share one order of nine numbers, so both format strings have to
 * change together. Only height, weight, italic and face reach the QFont; the other numbers are
 * just stored.
 */
#include "shell/EditorFont.h"

#include <QFontDatabase>
#include <cstdio>

#include "core/base/AppProfile.h"

void SaveEditorFont(AppProfile& profile, const EditorFontInfo& f)
{
    char text[160];
    std::snprintf(text, sizeof text, "%ld %ld %ld %d %d %d %d %d %d", f.height, f.width, f.weight, f.italic, f.charSet,
                  f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily);
    profile.WriteUiString("Document", "FontInfo", text);
    profile.WriteUiString("Document", "Font", f.face);
}

EditorFontInfo LoadEditorFont(const AppProfile& profile)
{
    EditorFontInfo f;
    const std::string info = profile.GetUiString("Document", "FontInfo", "");
    const std::string face = profile.GetUiString("Document", "Font", "");
    const int read = std::sscanf(info.c_str(), "%ld%ld%ld%d%d%d%d%d%d", &f.height, &f.width, &f.weight, &f.italic,
                                 &f.charSet, &f.outPrecision, &f.clipPrecision, &f.quality, &f.pitchAndFamily);
    // Fields already filled by a partial read are dropped with f, so stored numbers never mix with
    // the system font's.
    if (info.empty() || read < 9 || face.empty()) return FromQFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    f.face = face;
    return f;
}

QFont ToQFont(const EditorFontInfo& f)
{
    QFont font(QString::fromStdString(f.face));
    // Either sign is taken as a pixel size; height 0 leaves Qt's default, since setPixelSize needs
    // a positive value.
    if (f.height < 0)
        font.setPixelSize(static_cast<int>(-f.height));
    else if (f.height > 0)
        font.setPixelSize(static_cast<int>(f.height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<long>(f.weight, 1, 1000)));
    font.setItalic(f.italic != 0);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

EditorFontInfo FromQFont(const QFont& font)
{
    EditorFontInfo f;
    // A font sized in points has no pixel size: at 96 dpi, 10 pt gives 13.33 + 0.5, cut to 13
    // pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    f.height = -pixels;
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.pitchAndFamily = font.fixedPitch() ? 1 : 2;
    f.face = font.family().toStdString();
    return f;
}
