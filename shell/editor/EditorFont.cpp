#include "shell/editor/EditorFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/base/AppProfile.h"

namespace {

// The pixels per inch the stored heights are counted in.
constexpr double kDescriptionDpi = 96.0;
// A cell height holds the character height and the space above it (about a fifth).
constexpr double kCellPerCharacter = 1.2;

}  // namespace

int EditorFontPoints(const EditorFontInfo& f)
{
    double pixels = 0;
    if (f.height < 0) pixels = -static_cast<double>(f.height);
    else if (f.height > 0) pixels = f.height / kCellPerCharacter;
    // Whole points: a size chosen in points survives the whole pixels it is stored in.
    return static_cast<int>(std::lround(pixels * 72.0 / kDescriptionDpi));
}

bool IsUsableEditorFont(const EditorFontInfo& f)
{
    const int points = EditorFontPoints(f);
    return !f.face.empty() && points >= 6 && points <= 72;
}

bool HasEvenAsciiAdvance(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QLatin1Char(' '));
    for (char c = '!'; c <= '~'; ++c) {
        if (metrics.horizontalAdvance(QLatin1Char(c)) != advance) return false;
    }
    return true;
}

QFont FallbackEditorFont()
{
    const auto editorFont = [](QFont font) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setPointSize(10);
        return font;
    };
    const QFont system = editorFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (HasEvenAsciiAdvance(system)) return system;
    // The desktop's monospace may be a proportional face, and the fixed-pitch flag is no judge either:
    // fontconfig calls Noto Sans Mono proportional, though its ASCII lines up. So the faces are judged by
    // what an NC program needs.
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"}) {
        const QFont font = editorFont(QFont(QString::fromLatin1(family)));
        // A family this desktop lacks resolves to another face, which would then be stored under its name.
        const bool present = QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0;
        if (present && HasEvenAsciiAdvance(font)) return font;
    }
    return system;
}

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
    f.face = face;
    if (info.empty() || read < 9 || !IsUsableEditorFont(f)) return FromQFont(FallbackEditorFont());
    return f;
}

QFont ToQFont(const EditorFontInfo& f)
{
    QFont font(QString::fromStdString(f.face));
    // A face this desktop lacks is replaced by another fixed-pitch one.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(std::clamp(EditorFontPoints(f), 6, 72));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<long>(f.weight ? f.weight : 400, 100, 900)));
    font.setItalic(f.italic != 0);
    return font;
}

EditorFontInfo FromQFont(const QFont& font)
{
    EditorFontInfo f;
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDescriptionDpi / 72.0;
    f.height = -std::lround(pixels);
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.pitchAndFamily = font.fixedPitch() ? 49 : 2;
    f.face = font.family().toStdString();
    return f;
}
