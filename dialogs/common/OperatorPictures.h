#pragma once
// The pictures of the jog pad, the operator panel, the override knobs and the I/O bars, drawn from the
// program's own SVG files (":/operator"): key caps in three states (up, held down, lit while selected) with
// their caption, the panel's lamps and the software stop, the knob faces, and the two picture strips of the
// I/O bars. The jog pad's and the panel's faces are bitmaps 451 and 475, the lathes' panel 476 (":/bitmaps").
//
//   button->SubclassCheckBox(1058, pad, OperatorPicture(186), OperatorPicture(189), OperatorPicture(190), 0);
//   QPixmap up = JogKeyPicture({34, 34}, 90, "Y+", false);     // a direction key pointing up
//   QPixmap door = IoStripPicture(IoStrip::Inputs, 1);          // 22 x 26; blank past the strip

#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

inline constexpr int kJogPadFace = 451;
inline constexpr int kPanelFace = 475;
// The lathes' panel: the same controls in a strip, for the bottom row of their screen layouts.
inline constexpr int kLathePanelFace = 476;

// A picture of the jog pad's, the panel's or a knob's controls by its bitmap id (the step, speed and
// keypad keys, the direction keys without their labels, the panel's keys and lamps, the knob faces 162 and
// 301 and the knobs' step buttons); null for another id.
QPixmap OperatorPicture(int bitmapId);
// A direction key of the jog pad: the arrow turned to the angle (degrees, 0 right, 90 up) with its label,
// up or held down.
QPixmap JogKeyPicture(QSize size, double angle, const QString& label, bool down);

// The faces carry their texts as drawn at the standard scale (96 dots per inch both ways): elsewhere the
// dialogs show their own labels over them.
bool AtStandardScale(const QWidget* widget);

enum class IoStrip { Inputs, Outputs };
// The number of pictures a strip holds (6 inputs, 10 outputs).
int IoStripSize(IoStrip strip);
// Picture index of the strip, 22 x 26; a blank picture for an index outside the strip.
QPixmap IoStripPicture(IoStrip strip, int index);
