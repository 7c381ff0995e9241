/*
 * Supplies the verification window's texts by number from the global string table. The first
 * lookup adds the default texts and later ones go straight to the table, so callers of VerifyStr
 * need no set-up call of their own.
 */
#include "verify/ui/VerifyStrings.h"

#include <mutex>

#include "platform/StringTable.h"

void RegisterVerifyStrings() {
  static std::once_flag once;
  // A second thread arriving here waits until the first has finished adding, so neither goes on
  // with a half-added set. If adding throws, the next call tries again.
  std::call_once(once, [] {
    plat::StringTable::global().addDefaults({
        {2165, "Error resetting the state of the verify player"},
        {2190, "Error loading PREVIEW.DLL.\nYou may need to reinstall the software."},
        {2191, "Verify"},
        {2192, "Error initializing verify player"},
        {2195, "Verify Setup"},
        {32798, "Resets the recorded verify session to a blank piece of stock\nReset"},
        {32801, "Selects Solid graphical verification\nSolid Verify"},
        {32802, "Selects Tool Centerline graphical verification\nCenterline Verify"},
        {32816, "Sets preferences that affect verifying an NC program\nVerify Settings"},
        {32821, "Redraws the recorded session\nRedraw"},
        {32822, "Stops redrawing the recorded session\nStop Redraw"},
        {32860, "Verify Window.  Hold Ctrl key to reposition window.\nVerify"},
        {32872, "Hides the window\nHide"},
        {33500, "Tilts the Verify View Down\nTilt Down"},
        {33501, "Tilts the Verify View Up\nTilt Up"},
        {33502, "Rotates the Verify View Counter-Clockwise\nRotate Counter-Clockwise"},
        {33503, "Rotates the Verify View Clockwise\nRotate Clockwise"},
        {33589, "Speeds up the verification display\nVerify Faster"},
        {33591, "Slows down the verification display\nVerify Slower"},
        {33601, "Enlarges the Verify View\nZoom In"},
        {33603, "Shrinks the Verify View\nZoom Out"},
    });
  });
}

QString VerifyStr(std::uint32_t id) {
  // Must come before the lookup: with VerifyStr(2191) as the very first call, the default "Verify"
  // is added here, then read below.
  RegisterVerifyStrings();
  return QString::fromStdString(plat::StringTable::global().text(id));
}
