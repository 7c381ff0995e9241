#pragma once
// The arrangements of the program windows in their room (client-area coordinates): tiled one above the other or side
// by side, cascaded, or on a staircase of titles behind the window in front (the layouts with a program windows'
// place); and where the icons of minimised windows stand. No window is touched here; the main frame applies the places
// in the order given, the window at the back first.
//
//   CascadePlaces({0, 0, 1066, 840}, 3, 26, {360, 160});   // three windows of 1014 x 788, each a title below the one
//                                                          // behind it
//   StaircasePlaces({480, 0, 330, 430}, 3, 28, 120);       // two titles, then the window in front from y 56 down

#include <vector>

#include "shell/state/ScreenLayout.h"

// The least a program window is given by an arrangement, while the room allows it.
struct LeastSize {
    int width = 0, height = 0;
};

// count windows sharing the room: side by side (vertical) or one above the other, each the room's whole height or
// width, the room divided as evenly as whole pixels allow. Where that would make them narrower (lower) than least, they
// stand in a grid instead: as many side by side (one above the other) as keep least, in rows (columns) from the top
// left, the last one's windows sharing its whole width (height).
std::vector<LayoutRect> TilePlaces(const LayoutRect& room, int count, bool vertical, LeastSize least = {});

// count windows on a staircase: each one step (a title bar's height) right of and below the one behind it, all of one
// size, the room less the staircase, so that the one in front reaches the room's lower right corner and every title
// shows. The staircase is as long as it takes while the windows keep half the room or, for a longer one, least; one
// longer than that starts again at the top left corner (a room too small for the windows it holds).
std::vector<LayoutRect> CascadePlaces(const LayoutRect& room, int count, int step, LeastSize least = {});

// count windows on a staircase of titles, from the back (the top) to the front (the last): each as wide as the room and
// reaching its bottom, a title (step) below the one behind it, so that every title shows above the windows in front of
// it and the one in front shows whole. Where one column of titles would leave the window in front lower than least,
// the windows behind it stand in columns side by side, as few as keep it that high (each as wide as its column, the
// columns filled from the left, the one in front below the longest).
std::vector<LayoutRect> StaircasePlaces(const LayoutRect& room, int count, int step, int least);

// Where count icons (minimised windows) of the size given stand in the room: in rows from its bottom up, each row from
// the left, on the places that meet none of the rectangles in the way (the bars standing over the client area); where
// fewer such places are left, the rest at the room's top left.
std::vector<LayoutRect> IconPlaces(const LayoutRect& room, int count, int width, int height,
                                   const std::vector<LayoutRect>& inTheWay);
