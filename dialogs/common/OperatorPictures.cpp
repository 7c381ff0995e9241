/*
 * Draws the keys, knob faces, software stop and input and output strips of the operating bars from
 * SVG templates. For a key, its table entry selects the colours and lamp, the placeholders of a
 * template are filled in, the result is rendered and the caption is painted on top. Finished
 * pictures with a bitmap id and whole strips are kept in the pixmap cache, template texts in a
 * map; jog keys are drawn anew at each call. A template that cannot be rendered leads to a null
 * picture, or to a blank cell for a strip.
 */
#include "dialogs/common/OperatorPictures.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>
#include <map>

namespace {

// Down also shifts the caption and dims the shine of the cap, while Lit differs from Up in its
// colours only.
enum class Look { Up, Down, Lit };
// The heights of the panel's run-option keys and program keys (the software stop's too).
constexpr int kOptionKey = 25;
constexpr int kProgramKey = 36;
// Step and Grey share their colours but not their largest caption size; StepOff is the look of a
// step button that cannot be turned.
enum class Scheme { Grey, Green, Amber, Step, StepOff };

// One picture of a key: each look of a key is an entry with its own bitmap id. Opt Skip, for
// example, is 239 raised, 238 pressed and 237 raised with the lamp on. A line break in the caption
// makes a two-line key.
struct Cap {
    int id;
    const char* caption;
    Look look;
    Scheme scheme;
    int width, height;
    int lamp;  // -1 none, 0 off, 1 on
};

// The keys of the jog pad (steps, speeds, keyboard), of the operator panel and of the knobs.
constexpr Cap kCaps[] = {
    {186, "A", Look::Up, Scheme::Grey, 44, 22, -1},         {189, "A", Look::Down, Scheme::Grey, 44, 22, -1},
    {190, "A", Look::Lit, Scheme::Grey, 44, 22, -1},        {187, "B", Look::Up, Scheme::Grey, 44, 22, -1},
    {192, "B", Look::Down, Scheme::Grey, 44, 22, -1},       {191, "B", Look::Lit, Scheme::Grey, 44, 22, -1},
    {195, "C", Look::Up, Scheme::Grey, 44, 22, -1},         {194, "C", Look::Down, Scheme::Grey, 44, 22, -1},
    {193, "C", Look::Lit, Scheme::Grey, 44, 22, -1},        {196, "Cont", Look::Up, Scheme::Grey, 44, 22, -1},
    {197, "Cont", Look::Down, Scheme::Grey, 44, 22, -1},    {198, "Cont", Look::Lit, Scheme::Grey, 44, 22, -1},
    {208, "KeyPad", Look::Up, Scheme::Grey, 44, 22, -1},    {209, "KeyPad", Look::Down, Scheme::Grey, 44, 22, -1},
    {210, "KeyPad", Look::Lit, Scheme::Green, 44, 22, -1},  {199, "Slow", Look::Up, Scheme::Grey, 44, 22, -1},
    {200, "Slow", Look::Down, Scheme::Grey, 44, 22, -1},    {201, "Slow", Look::Lit, Scheme::Grey, 44, 22, -1},
    {204, "Med", Look::Up, Scheme::Grey, 44, 22, -1},       {203, "Med", Look::Down, Scheme::Grey, 44, 22, -1},
    {202, "Med", Look::Lit, Scheme::Grey, 44, 22, -1},      {207, "Fast", Look::Up, Scheme::Grey, 44, 22, -1},
    {206, "Fast", Look::Down, Scheme::Grey, 44, 22, -1},    {205, "Fast", Look::Lit, Scheme::Grey, 44, 22, -1},
    // The panel's run options with their lamps, and the program keys.
    {239, "Opt Skip", Look::Up, Scheme::Grey, 60, kOptionKey, 0},
    {238, "Opt Skip", Look::Down, Scheme::Grey, 60, kOptionKey, 0},
    {237, "Opt Skip", Look::Up, Scheme::Grey, 60, kOptionKey, 1},
    {231, "Opt Stop", Look::Up, Scheme::Grey, 60, kOptionKey, 0},
    {232, "Opt Stop", Look::Down, Scheme::Grey, 60, kOptionKey, 0},
    {233, "Opt Stop", Look::Up, Scheme::Grey, 60, kOptionKey, 1},
    {236, "Single\nStep", Look::Up, Scheme::Grey, 60, kOptionKey, 0},
    {235, "Single\nStep", Look::Down, Scheme::Grey, 60, kOptionKey, 0},
    {234, "Single\nStep", Look::Up, Scheme::Grey, 60, kOptionKey, 1},
    {244, "Cycle\nStart", Look::Up, Scheme::Green, 60, kProgramKey, -1},
    {248, "Cycle\nStart", Look::Down, Scheme::Green, 60, kProgramKey, -1},
    {249, "Cycle\nStart", Look::Lit, Scheme::Green, 60, kProgramKey, -1},
    {149, "Feed\nHold", Look::Up, Scheme::Amber, 60, kProgramKey, -1},
    {150, "Feed\nHold", Look::Down, Scheme::Amber, 60, kProgramKey, -1},
    {151, "Feed\nHold", Look::Lit, Scheme::Amber, 60, kProgramKey, -1},
    // The knobs' step buttons, turnable and not.
    {166, "\u2212", Look::Up, Scheme::Step, 20, 18, -1},    {165, "\u2212", Look::Down, Scheme::Step, 20, 18, -1},
    {164, "+", Look::Up, Scheme::Step, 20, 18, -1},         {163, "+", Look::Down, Scheme::Step, 20, 18, -1},
    {300, "\u2212", Look::Up, Scheme::StepOff, 20, 18, -1}, {299, "\u2212", Look::Down, Scheme::StepOff, 20, 18, -1},
    {297, "+", Look::Up, Scheme::StepOff, 20, 18, -1},      {298, "+", Look::Down, Scheme::StepOff, 20, 18, -1},
};

// The top and bottom colours go into the cap's template as text, the third one colours the
// caption.
struct Colours {
    const char* top;
    const char* bottom;
    const char* text;
};

// Lit and Down are tested first and Up is what remains. StepOff ignores the look, so its pressed
// picture differs only in the shine and the shifted caption.
Colours ColoursOf(Scheme scheme, Look look)
{
    switch (scheme) {
    case Scheme::Green:
        if (look == Look::Lit) return {"#c8ff9e", "#46c234", "#0d2a0d"};
        if (look == Look::Down) return {"#2f7a2f", "#5fae5f", "#ffffff"};
        return {"#7fcf7f", "#2f8a2f", "#ffffff"};
    case Scheme::Amber:
        if (look == Look::Lit) return {"#fff2a8", "#ffb619", "#3a2600"};
        if (look == Look::Down) return {"#b8860b", "#e8b84a", "#1f1500"};
        return {"#ffe08a", "#d99a1a", "#1f1500"};
    case Scheme::StepOff: return {"#b9bec3", "#9ea4a9", "#6f767c"};
    case Scheme::Step:
    case Scheme::Grey:
    default:
        if (look == Look::Lit) return {"#ffe7a3", "#f0b43c", "#2b1c00"};
        if (look == Look::Down) return {"#9aa5ae", "#c9d1d8", "#101820"};
        return {"#f2f5f7", "#aeb8c1", "#101820"};
    }
}

// Each file is read once. One that cannot be opened is remembered as an empty text, which Render
// then turns into a null picture, and it is not tried again.
QByteArray Template(const QString& name)
{
    static std::map<QString, QByteArray> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    QFile file(":/operator/" + name);
    QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    loaded.emplace(name, text);
    return text;
}

// The braces belong to the search text, so replacing {w} leaves {w1} and {w3} untouched. A
// placeholder without a value in the list stays in the text.
QByteArray Fill(QByteArray text, std::initializer_list<std::pair<const char*, QString>> values)
{
    for (const auto& [key, value] : values) text.replace(QByteArray("{") + key + "}", value.toUtf8());
    return text;
}

// Stretches the drawing to the full size given, in plain pixels without a device pixel ratio.
// Callers that paint on the result must test it for null first.
QPixmap Render(const QByteArray& svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}

// A transparent picture that keeps its place in a row where there is nothing to show.
QPixmap Blank(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    return picture;
}

// The caption's lines centred in the room, in the largest bold font up to maxPixels that fits.
void DrawCaption(QPainter& painter, const QRect& room, const QString& caption, const QColor& colour, int maxPixels)
{
    // The lines are split only for measuring; drawText breaks the caption at the same line breaks
    // itself.
    const QStringList lines = caption.split('\n');
    QFont font = QApplication::font();
    font.setBold(true);
    // Tries sizes downwards and stops at the first that fits. If none does, the font is left at 6
    // pixels and the caption may run over the room.
    for (int pixels = maxPixels; pixels >= 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        // Two pixels of extra height are allowed, as a line's height includes space around its
        // letters. On a 25 high key the room is 21, so two lines fit once a line is at most 11
        // high.
        if (widest <= room.width() && metrics.height() * lines.size() <= room.height() + 2) break;
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(room, Qt::AlignCenter, caption);
}

// The key cap of the panel and the jog pad: its face in the colours, raised or pressed, with a lamp in lampColour
// (none when it is empty).
QPixmap CapFace(QSize size, const Colours& colours, bool down, const QString& lampColour)
{
    // The template takes finished numbers, so the insets of 1, 3 and 5 pixels are worked out here
    // for the size wanted. Without a lamp colour the lamp gets the size 0 and the colour "none"
    // and disappears.
    const int w = size.width(), h = size.height();
    return Render(Fill(Template("cap.svg"), {{"w", QString::number(w)},
                                             {"h", QString::number(h)},
                                             {"w1", QString::number(w - 1)},
                                             {"h1", QString::number(h - 1)},
                                             {"w3", QString::number(w - 3)},
                                             {"h3", QString::number(h - 3)},
                                             {"w5", QString::number(w - 5)},
                                             {"h5", QString::number(h - 5)},
                                             {"top", colours.top},
                                             {"bottom", colours.bottom},
                                             {"edge", "#15191d"},
                                             {"shine", down ? "0.1" : "0.7"},
                                             {"lamp", lampColour.isEmpty() ? "0" : "3"},
                                             {"lampcolour", lampColour.isEmpty() ? QString("none") : lampColour}}),
                  size);
}

// Puts a table entry together: the face from CapFace, then the caption in the room the lamp
// leaves.
QPixmap CapOf(const Cap& cap)
{
    const Colours colours = ColoursOf(cap.scheme, cap.look);
    const int w = cap.width, h = cap.height;
    const bool down = cap.look == Look::Down;
    // The dark colour is for a lamp that is off; a key without a lamp passes an empty text
    // instead.
    const QString lampColour = cap.lamp == 1 ? "#5dff3a" : "#39424a";
    QPixmap picture = CapFace(QSize(w, h), colours, down, cap.lamp < 0 ? QString() : lampColour);
    if (picture.isNull()) return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRect room(3, 2, w - 6, h - 4);
    // Moves only the left edge, so the caption is centred beside the lamp: on a 60 wide key the
    // room shrinks from 54 to 45 pixels.
    if (cap.lamp >= 0) room.setLeft(12);
    // The caption moves with the pressed key, by one pixel right and down.
    if (down) room.translate(1, 1);
    DrawCaption(painter, room, QString::fromUtf8(cap.caption), QColor(colours.text), cap.scheme == Scheme::Step ||
                                                                                             cap.scheme == Scheme::StepOff
                                                                                         ? 16
                                                                                         : 12);
    return picture;
}

// The software stop, as high as the panel's program keys; sunk by a pixel while held.
QPixmap StopPicture(bool down)
{
    // With a height of 36 the middle is 18 and the text is placed at 21.5; pressing changes cy
    // from 18 to 19 and darkens the red, while the text stays.
    const int h = kProgramKey, middle = h / 2;
    return Render(Fill(Template("estop.svg"), {{"w", "60"},
                                               {"h", QString::number(h)},
                                               {"h1", QString::number(h - 1)},
                                               {"middle", QString::number(middle)},
                                               {"text", QString::number(middle + 3.5)},
                                               {"red", down ? "#7d120a" : "#b3170c"},
                                               {"cy", QString::number(down ? middle + 1 : middle)}}),
                  QSize(60, h));
}

QPixmap FaceOf(const char* name)
{
    return Render(Template(name), QSize(64, 64));
}

}  // namespace

QPixmap OperatorPicture(int bitmapId)
{
    // Kept in the pixmap cache, which goes with the application.
    const QString key = "operator-" + QString::number(bitmapId);
    // The cache may drop entries at any time, so a miss just means drawing the picture again.
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    // The faces and the stop have templates of their own; other ids are looked up in the key
    // table, and an id found nowhere leaves the picture null.
    switch (bitmapId) {
    case 162: picture = FaceOf("knob-face.svg"); break;
    case 301: picture = FaceOf("knob-face-off.svg"); break;
    case 246: picture = StopPicture(false); break;
    case 145: picture = StopPicture(true); break;
    default:
        for (const Cap& cap : kCaps)
            if (cap.id == bitmapId) picture = CapOf(cap);
        break;
    }
    // A null picture is not stored, so an unknown id is looked up again at each call.
    if (!picture.isNull()) QPixmapCache::insert(key, picture);
    return picture;
}

// The angle is in degrees, counterclockwise from the right: 0 points right, 90 up, 180 left.
QPixmap JogKeyPicture(QSize size, double angle, const QString& label, bool down)
{
    const Colours colours = ColoursOf(Scheme::Grey, down ? Look::Down : Look::Up);
    const int w = size.width(), h = size.height();
    QPixmap picture = CapFace(size, colours, down, QString());
    if (picture.isNull()) return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shift = down ? 1 : 0;
    // The arrow above the label, turned from its upward drawing.
    const int arrow = std::min(w - 10, h / 2 - 2);
    QSvgRenderer renderer(Template("arrow.svg"));
    painter.save();
    // The origin moves to the arrow's centre first, so the rotation turns it in place.
    painter.translate(w / 2.0 + shift, h / 2.0 - arrow / 2.0 + shift);
    // The painter turns clockwise for positive angles, hence the subtraction: 90 leaves the arrow
    // upright, 0 turns it by 90 to the right.
    painter.rotate(90 - angle);
    renderer.render(&painter, QRectF(-arrow / 2.0, -arrow / 2.0, arrow, arrow));
    painter.restore();
    const QRect room(3 + shift, h / 2 + shift, w - 6, h / 2 - 3);
    DrawCaption(painter, room, label, QColor(colours.text), 11);
    return picture;
}

// The number of 22 pixel wide cells in a strip; it sets both the accepted indexes and the width
// the strip is rendered at, so it has to match the drawing.
int IoStripSize(IoStrip strip)
{
    return strip == IoStrip::Inputs ? 6 : 10;
}

// The index counts cells from 0 at the left. An index outside the strip gives a blank cell of the
// same size.
QPixmap IoStripPicture(IoStrip strip, int index)
{
    const QSize size(22, 26);
    if (index < 0 || index >= IoStripSize(strip)) return Blank(size);
    const char* name = strip == IoStrip::Inputs ? "inputs-strip.svg" : "outputs-strip.svg";
    QPixmap whole;
    // The strip is rendered and cached whole under its file name, so its cells share one
    // rendering.
    if (!QPixmapCache::find(name, &whole)) {
        whole = Render(Template(name), QSize(22 * IoStripSize(strip), 26));
        QPixmapCache::insert(name, whole);
    }
    if (whole.isNull()) return Blank(size);
    // Cuts one cell out: index 2 starts at x = 44.
    return whole.copy(22 * index, 0, 22, 26);
}

// Needs 96 dots per inch, the nominal 100 % desktop scale, in both directions; a null widget gives
// false.
bool AtStandardScale(const QWidget* widget)
{
    return widget && widget->logicalDpiX() == 96 && widget->logicalDpiY() == 96;
}
