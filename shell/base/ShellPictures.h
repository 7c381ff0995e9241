#pragma once
// The shell's pictures by their bitmap numbers, drawn from the program's own SVG files (":/icons"): the
// MDI client's edition pictures (331 with the 3D cell view, 343 without), the logo window's (333, and
// 380 for a strip lower than 22 pixels), the message bar's Continue (180 up, 181 down, 184 focus) and
// Stop (183, 182, 185) buttons, and the stock set-up's fixtures (133 the step clamps, 134 the manual vise, 135
// the dual-axis and 136 the single-axis pneumatic vise), and the view buttons of the router's clamps preview (404
// Redirect Camera, 405 Setup Clamps, 406 Drag Image, 407 Default Camera).

#include <QPixmap>

// The picture at its own size (or at the given one); null for a number without a picture.
QPixmap ShellPicture(int bitmapId, QSize size = {});
// Its own size in pixels.
QSize ShellPictureSize(int bitmapId);
