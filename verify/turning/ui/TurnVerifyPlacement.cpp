#include "verify/turning/ui/TurnVerifyPlacement.h"

#include <algorithm>

namespace {

const QRect* FirstCovered(const QRect& r, const std::vector<QRect>& bars) {
  for (const QRect& b : bars)
    if (b.isValid() && r.intersects(b)) return &b;
  return nullptr;
}

}  // namespace

QRect PlaceClearOfBars(const QRect& client, const QRect& wanted, const std::vector<QRect>& bars) {
  if (!FirstCovered(wanted, bars)) return wanted;
  QRect r(QPoint(0, 0), wanted.size());
  r.moveBottomRight(client.bottomRight());
  // Each step moves the window up above a bar it meets or left of it, whichever is the shorter way; a bar is met
  // at most once in each direction, so the steps end.
  for (std::size_t step = 0; step <= 2 * bars.size(); ++step) {
    const QRect* bar = FirstCovered(r, bars);
    if (!bar) break;
    const int up = r.bottom() - bar->top() + 1;
    const int left = r.right() - bar->left() + 1;
    const bool roomAbove = r.top() - up >= client.top();
    const bool roomLeft = r.left() - left >= client.left();
    if (roomAbove && (!roomLeft || up <= left))
      r.translate(0, -up);
    else if (roomLeft)
      r.translate(-left, 0);
    else
      break;
  }
  // Never out of the program's area: a window larger than the room left keeps its top-left corner in it.
  r.moveLeft(std::max(r.left(), client.left()));
  r.moveTop(std::max(r.top(), client.top()));
  return r;
}
