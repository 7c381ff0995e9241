#pragma once
// The editor font shared by every NC view, kept in the user-interface settings file, section "Document":
// "FontInfo" = "height width weight italic charset out-precision clip-precision quality pitch-and-family"
// and "Font" = the face name, in the form a Windows font description has: a negative height is the
// character height in pixels at 96 pixels per inch (-13 is a 10-point font), a positive one the cell
// height. A missing, short or unusable description gives a readable monospace font of 10 points.

#include <QFont>
#include <string>

class AppProfile;

struct EditorFontInfo {
    long height = 0;   // negative: character height in pixels at 96 per inch; positive: cell height
    long width = 0;
    long weight = 400;
    int italic = 0;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string face;
};

// The size the user sees: whole points (what the description stores is whole pixels).
int EditorFontPoints(const EditorFontInfo& font);
// A face and a size between 6 and 72 points.
bool IsUsableEditorFont(const EditorFontInfo& font);
// The font of an editor when none usable is stored: a monospace font of 10 points, the desktop's own when
// its ASCII characters advance evenly.
QFont FallbackEditorFont();
// Every printable ASCII character (space to tilde) advances by the same width: what lines up the columns
// of an NC program, whatever the face claims about its pitch.
bool HasEvenAsciiAdvance(const QFont& font);

void SaveEditorFont(AppProfile& profile, const EditorFontInfo& font);
// The stored font; the fallback when none usable is stored.
EditorFontInfo LoadEditorFont(const AppProfile& profile);
QFont ToQFont(const EditorFontInfo& font);
EditorFontInfo FromQFont(const QFont& font);
