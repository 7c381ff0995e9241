#pragma once
// The editor font shared by every NC view, kept in the user-interface settings file, section "Document":
// "FontInfo" = "height width weight italic charset out-precision clip-precision quality pitch-and-family"
// and "Font" = the face name. A missing or short description gives the system's fixed font.

#include <QFont>
#include <string>

class AppProfile;

struct EditorFontInfo {
    long height = 0;   // negative: character height in pixels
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

void SaveEditorFont(AppProfile& profile, const EditorFontInfo& font);
EditorFontInfo LoadEditorFont(const AppProfile& profile);
QFont ToQFont(const EditorFontInfo& font);
EditorFontInfo FromQFont(const QFont& font);
