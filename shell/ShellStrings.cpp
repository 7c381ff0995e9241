/*
 * Holds the shell's built-in message texts under numeric ids and hands them out as QString, as
 * std::string or with values filled in. All three ways of reading end in StdStr, which registers
 * the texts before it looks one up, so a caller need not prepare anything first. The string table
 * itself is global to the process and is filled from here once. Callers know a text only by its
 * number, so an id has to keep its meaning when the wording changes.
 */
#include "shell/ShellStrings.h"

#include <mutex>

#include "platform/StringTable.h"

// Can be called any number of times and from several threads: the first call fills the table, and
// calls arriving meanwhile wait until it is done. If filling throws, the flag stays unset and the
// next call tries again. Nothing inside the lambda may call Str, StdStr or FormatStr, because they
// would enter the same call_once again and hang.
void RegisterShellStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Placeholders in these texts are filled by FormatStr from left to right, so their number
        // and order are a contract with the callers: 2180 takes the output first and its state
        // second. The "%1" in 2018 is not one of FormatStr's placeholders and passes through it
        // unchanged.
        plat::StringTable::global().addDefaults({
            {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
            {107, "Tips file does not exist in the prescribed directory"},
            {108, "Trouble reading the tips file"},
            {2000, "*RAPID*"},
            {2010, "Are you sure you want to set the location of Tool Station %d?"},
            {2011, "You must specify which tool is in the station before it can be inserted!"},
            {2012, "Remove Tool %d?"},
            {2013, "Insert Tool %d?"},
            {2016, "You are not authorized to do this\nSelect OK to enter the administrator's password"},
            {2018, "Program Files (*.%1)"},
            {2022, "Work"},
            {2031, "The location of Tool Station %d has been initialized!"},
            {2049, "Turret Control"},
            {2107, "NOTE: If you change backlash distances, you will have to set your reference point again.\n"
                   "Do you still want to set backlash distances?"},
            {2111, "AutoSave Complete"},
            {2115, "Warning: If you reset the Control settings, you will be required\nto restart the application for "
                   "the changes to take effect.\nAre you sure you want to reset the Control settings?"},
            {2116, "This file is currently in use.\nStop running or verifying it if you want to reload it."},
            {2134, "Error loading tool library.\nYou should verify the tool definitions before running a program."},
            {2135, "Warning: No tool material types are defined.  A default one will be created.\n\n"
                   "You should verify your tool library and its tool materials."},
            {2136, "Warning: Some tools have undefined material types.\nThis can cause Feed and Speed calculations "
                   "in CAM to be incorrect\n\nYou should verify your tool library and its tool materials."},
            {2137, "High Speed Steel"},
            {2150, "File %s is already open.\nIf you reload the file, you will lose any changes you made to this "
                   "copy.\n\nDo you want to reload it?"},
            {2154, "Unknown"},
            {2159, "deg/min"},
            {2160, "in/min"},
            {2161, "mm/min"},
            {2176, "Standard"},
            {2177, "ATC Control"},
            {2178, "You must stop running or verifying the program first."},
            {2179, "You must close the Wizard Dialog before exiting."},
            {2180, "Turns on and off the %s output.  It is currently %s"},
            {2181, "Indicates the state of the %s input.  It is currently %s."},
            {2199, "Application Already Running"},
            {2201, "Program Paused"},
            {2202, "Verifying '%s'"},
            {2203, "Running '%s'"},
            {2204, "Unable to locate specified file.\nWould you like to look for it?"},
            {2205, "Locate Chained File"},
            {2206, "The selected file is not the one specified by the M20.\nUse the selected file? (Choose NO to "
                   "keep looking)"},
            {2243, "Tool,TDiam,Feed,Spindle,Pass,Coord,Block,   of"},
            {2244, "Chain command has been cancelled because program has stopped"},
            {2246, "Unable to reload modified file.\n\nYou can recover the file manually.\nThe file is TEMP.000 "
                   "located in this application's directory"},
            {2247, "You can't close a file while it is in use!"},
            {2236, "File %s on disk is newer.\nWould you like to load the new file?"},
            {2237, "File %s on disk is newer.\nIf you load the new file, you will lose any changes you made to this "
                   "copy.\n\nWould you like to load the new file?"},
            {2261, "Autosaving %s..."},
            {2262, "Error creating autosave file: %s\nYou should save this file often.\n\nMake sure your disk is not "
                   "full and that you have the correct permissions,\nor select a new Autosave Directory in the "
                   "Editor Preferences dialog."},
            {2264, "IMPORTANT:  Forcing the machine to be Homed can result in tool crashes.\nBefore performing this "
                   "action, you should be certain that the current\nReference Point is VERY CLOSE to the actual "
                   "Reference Point.\nNote that you should not depend on the accuracy of the Reference Point after "
                   "doing this.\n\nAre you sure you want to use the current Reference Point as the machine's "
                   "Reference Point?"},
            {2501, "Are you sure you want to reset the current position to ZERO on all axes?\n\n[To disable this "
                   "prompt, see the Misc. tab of the Setup, Preferences dialog]"},
            {3001, "Unable to continue until the E-Stop is released."},
            {3002, "Unable to continue until the Shield is closed."},
            {3003, "Press F5 to Continue"},
            {8228, "Renumbering File..."},
            {8273, "Renumbering Successful"},
            {8336, "in"},
            {8337, "mm"},
            {8771, "Station must be down when its offset is set."},
            {57345, "Press CTRL-SPACE at any time to perform a keyboard Stop."},
            {61440, "Open"},
            {61442, "All Files (*.*)"},
        });
    });
}

// The table's bytes are read as UTF-8 by fromStdString, so a text with characters beyond ASCII has
// to be stored in that encoding.
QString Str(std::uint32_t id)
{
    return QString::fromStdString(StdStr(id));
}

// Registration comes before the lookup, so even the first text asked for during start-up finds the
// table filled. Later calls pay only for the check of the once flag.
std::string StdStr(std::uint32_t id)
{
    RegisterShellStrings();
    return plat::StringTable::global().text(id);
}

// Replaces each %s or %d with the next argument, whichever of the two it is; numbers therefore
// have to arrive already turned into text. Id 2010 with {"7"} ends in "Tool Station 7?". Widths,
// precisions and other printf forms are not understood and stay in the text as written.
std::string FormatStr(std::uint32_t id, std::initializer_list<std::string> args)
{
    const std::string text = StdStr(id);
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test for a following character keeps a '%' at the very end from reading past the
        // text; it is copied like any other character. "%%" is not shortened to one sign either,
        // since only 's' and 'd' count.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            // With too few arguments the placeholder just disappears: id 2012 with none gives
            // "Remove Tool ?". Surplus arguments are ignored. An inserted argument is not scanned
            // again, so a file name containing "%s" comes out intact.
            if (next != args.end()) out += *next++;
            // Steps over the letter after '%', which would otherwise be copied as text.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
