#pragma once
// The pictures the set-up dialogs draw from the program's own SVG files (":/icons"): the tool types of the
// tool library, and the tool holders of the tool changer's stations with the number of the tool they hold.
//
//   button->setIcon(ToolTypePicture(kToolBallMill));       // 48 x 64, the type's look
//   painter.drawPixmap(at, HolderPicture(7));             // a holder carrying tool 7; 0: an empty place

#include <QIcon>
#include <QPixmap>

// The size a type picture is drawn at, and a holder picture.
inline constexpr int kTypePictureWidth = 48;
inline constexpr int kTypePictureHeight = 64;
inline constexpr int kHolderPictureWidth = 22;
inline constexpr int kHolderPictureHeight = 26;

// The type pictures by their bitmap ids (177 undefined, 172 .. 176 end mill to tapered end mill); a null
// picture for another id.
QPixmap TypePictureById(int bitmapId, qreal scale = 1.0);
// The bitmap id of a tool type's picture (an unknown type shows the undefined one).
int TypePictureId(int type);
QPixmap ToolTypePicture(int type, qreal scale = 1.0);
// A holder carrying the tool's number (1 .. 20); tool 0 (or less) is an empty place.
QPixmap HolderPicture(int tool, qreal scale = 1.0);
QIcon HolderIcon(int tool);
