#pragma once
// The program screen's arrangements of the program windows in their room (client-area coordinates): tiled one above
// the other or side by side, or cascaded. No window is touched here; the main frame applies the places in the order
// given, the window at the back first.
//
//   CascadePlaces({0, 0, 1066, 840}, 3, 26);   // three windows of 1014 x 788, each a title below the one behind it

#include <vector>

#include "shell/state/ScreenLayout.h"

// count windows sharing the room: side by side (vertical) or one above the other, each the room's whole height or
// width, the room divided as evenly as whole pixels allow.
std::vector<LayoutRect> TilePlaces(const LayoutRect& room, int count, bool vertical);

// count windows on a staircase: each one step (a title bar's height) right of and below the one behind it, all of one
// size, the room less the staircase, so that the one in front reaches the room's lower right corner and every title
// shows. No window gets less than half the room's width or height: a staircase longer than that starts again at the
// top left corner.
std::vector<LayoutRect> CascadePlaces(const LayoutRect& room, int count, int step);
