#pragma once
// The 3D control's replies as the 3D window's main view handles them: "SETJOINT" sets the axes to the
// positions the control reports, the impact replies stop the run (or, with no program running, stop the jog
// and show why) and then set the axes to the last collision-free positions, "LINEMSG" is taken and not acted on (the
// 3D view shows its text in the status bar).
// While the tool-height wizard has the operator touch the tool onto the work, an "IMPACTSETJOINT" outside a
// run is that touch: the jog stops and the axes take the reply's values (the last position the cell took,
// short of the surface by at most the step that met it), without a word. Replies are acted on only with the
// simulated controller: a real machine is never moved back by the 3D control.
//
//   "SETJOINT 1 -254000 12700 0"   X 1 in (the first value negated), Y 0.5 in, Z 0 (micrometres / 25.4 / 1000)
//   "IMPACTSETJOINT 1 ..."         stop code 53, then as SETJOINT
//   "IMPACT 1 ..."                 stop code 54          "IMPACT3 1 ..."   stop code 2
// An impact reply with no values after the machine number ("IMPACT3 1") comes before the cell has accepted any
// position since its layout was loaded: it stops as the others do but moves no axis, since the cell has no place
// the machine stood to give.
#include <array>
#include <functional>
#include <string>
#include <string_view>

struct MachineContext;

// A reply text taken apart: the first word (of any length) and up to four numbers after the machine number.
// The value slots start cleared, so numbers missing or not readable as numbers read 0; the text ends at its
// first NUL.
struct SimReply {
    std::string word;
    long machine = 0;
    std::array<long, 4> values{};
    int valueCount = 0;  // how many numbers followed the machine number (at most 4 are kept)
};
SimReply ParseSimReply(std::string_view text);

// How the program reads the replies: the mills and lathes negate the first value and give the three impact
// stop codes; the router keeps the first value and gives stop code 2 for every impact but "IMPACTSETJOINT".
// `surfaceTouch` while a page on which the tool is touched onto the work is up. `placement` while the program puts
// the machine where it already stands, right after it loaded the cell: an impact found there is no motion's, and
// neither stops nor shows anything. `leavesStock` when the command answered took the tool out of the stock or away
// from it (the lathes, whose control answers every command that finds the stopped tool in the stock): its
// "IMPACTSETJOINT" is no impact, and the machine stays where the command put it.
struct SimReplyRules {
    bool negateFirstValue = true;
    bool routerImpacts = false;
    bool surfaceTouch = false;
    bool placement = false;
    bool leavesStock = false;
};
inline constexpr SimReplyRules kRouterReplyRules{false, true};

// The stop code of an impact reply word (0 for other words).
int ImpactStopCode(std::string_view word, const SimReplyRules& rules = {});

// What a reply did to the machine.
enum class SimReplyEffect { None, Moved, Touched, Impact };

// Handles one reply on the user-interface thread. The mouse pointer is kept where it was over the impact's
// stop; the pointer's keeper is the window system's (none: nothing is kept).
SimReplyEffect HandleSimReply(MachineContext* context, std::string_view text, const SimReplyRules& rules = {});
struct PointerKeeper {
    std::function<void()> remember;
    std::function<void()> restore;
};
void SetReplyPointerKeeper(PointerKeeper keeper);
