/*
 * Supplies the default captions, tool tips and prompts of the operating bars and wizards to the
 * global string table. The whole set is added in one call, keyed by number, and later calls do
 * nothing. Code that looks up one of these numbers relies on the registration having run first.
 */
#include "dialogs/common/OperatingStrings.h"

#include <mutex>

#include "platform/StringTable.h"

// Can be called from several places without coordination, since the first call does the work and
// the others return.
void RegisterOperatingStrings()
{
    // The flag lives as long as the program. Callers arriving on another thread during the first
    // registration wait until it has finished, and if it throws, the flag stays unset and the next
    // call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The text for 1076 is a format with four slots, in the order character, string,
        // character, character; a reworded text has to keep their order and kinds. The other texts
        // here have no slots.
        plat::StringTable::global().addDefaults({
            // Bars.
            {2162, "Inputs"},
            {2163, "Outputs"},
            {2172, "Jog Control"},
            {2173, "Operator Panel"},
            // The jog pad.
            {32861, "Jog Panel.  Hold Ctrl key to reposition window.\nJog Panel"},
            {1076, "Jogs the %c-axis in the %s direction\nJog %c%c"},
            {1057, "The distance one step A jogs\nStep A"},
            {1065, "The distance one step B jogs\nStep B"},
            {1066, "The distance one step C jogs\nStep C"},
            {1058, "Jogs by step A for each key press\nStep A"},
            {1059, "Jogs by step B for each key press\nStep B"},
            {1060, "Jogs by step C for each key press\nStep C"},
            {1071, "Jogs for as long as a key or button is held\nContinuous Jog"},
            {1062, "Turns keyboard jogging on and off\nKeyboard Jogging"},
            {1067, "Jogs at the slow speed\nSlow"},
            {1068, "Jogs at the medium speed\nMedium"},
            {1069, "Jogs at the fast speed\nFast"},
            // The operator panel.
            {32864, "Operator Panel.  Hold Ctrl key to reposition window.\nOperator Panel"},
            {1085, "Feed rate override in percent: drag the knob, Ctrl+click for 100\nFeed Override"},
            {1087, "Spindle speed override in percent: drag the knob, Ctrl+click for 100\nSpindle Override"},
            {1081, "Type the feed override in percent and press Enter\nFeed Override"},
            {1086, "Type the spindle override in percent and press Enter\nSpindle Override"},
            {1061, "Lowers the feed override\nFeed Override Down"},
            {1077, "Raises the feed override\nFeed Override Up"},
            {1083, "Lowers the spindle override\nSpindle Override Down"},
            {1084, "Raises the spindle override\nSpindle Override Up"},
            {1053, "Skips the program lines that begin with a slash\nOptional Skip"},
            {1054, "Pauses the program at each M1\nOptional Stop"},
            {1055, "Pauses the program after every line\nSingle Step"},
            {1056, "Shows the run options' lamps again\nDry Run"},
            {1027, "Stops the machine at once\nStop"},
            {1051, "Runs the program or goes on from a pause; with Shift, verifies it\nCycle Start"},
            {1052, "Holds the feed of the running program\nFeed Hold"},
            // The wizards.
            {2184, "Set Tool Offset"},
            {2238, "Reference Point Setup Wizard"},
        });
    });
}
