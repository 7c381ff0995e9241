#pragma once
// Where the lathes' floating verification window stands when a run or verification shows it. The lathes' screen
// layouts float the operator panel, Machine Info, the position window and the jog bar over the program's area
// and leave the verification window where it last was: at a first start that is the top-left corner of the
// bottom row, over the panel's Cycle Start and Feed Hold. A window that would cover one of those bars goes to the
// lower right of the program's area instead, clear of them; one that covers none stays where the user put it.
//
//   QRect at = PlaceClearOfBars(clientArea, verifyRect, {panelRect, infoRect, jogRect, positionRect});

#include <QRect>
#include <vector>

// The window's rectangle (screen coordinates): `wanted` when it meets none of `bars`, else a rectangle of its
// size in `client`, as far to the lower right as the bars leave room (within `client` even where they leave none).
QRect PlaceClearOfBars(const QRect& client, const QRect& wanted, const std::vector<QRect>& bars);
