/*
 * Keeps the shell's built-in English texts and hands them out by number. The texts live in the
 * process-wide plat::StringTable, which is filled on the first lookup and read from then on. Str
 * and FormatStr both fetch their text through StdStr, and StdStr registers the defaults before it
 * reads, so users of these three need no set-up call. Texts are handled as std::string throughout
 * and become a QString only at the end of Str.
 */
#include "shell/base/ShellStrings.h"

#include <mutex>

#include "platform/StringTable.h"

// May be called any number of times and from several threads: the first call adds the whole list,
// and later calls return without touching the table. Code that reads plat::StringTable directly
// has to call this first to find the shell's texts there.
void RegisterShellStrings()
{
    // Static, so that one flag serves the whole process, just as there is one global table. A flag
    // made anew in each call would add the defaults again at every lookup.
    static std::once_flag once;
    // A second thread that arrives during the first call waits here until the list is complete, so
    // it can't go on to read a half-filled table. If adding the texts throws, the flag stays unset
    // and the next call tries again.
    std::call_once(once, [] {
        // The markers in a text decide how its caller has to fill it. FormatStr fills plain "%s"
        // and "%d", as in 2150 and 2010. The "%1" and "%2" of 2018, 61714 and 61715 are in the
        // style of QString::arg, and the "%02d" and "%ld" of 2167 and 2168 are fuller printf
        // forms; FormatStr copies both kinds unchanged. Keep the kind and order of the markers
        // when a text is reworded. The list isn't in ascending order throughout (2116 follows
        // 2130), so search all of it before giving out a new number.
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
            {2020, "The selected settings have been saved"},
            {2021, "The selected settings have been restored"},
            {2022, "Work"},
            {2031, "The location of Tool Station %d has been initialized!"},
            {2049, "Turret Control"},
            {2107, "NOTE: If you change backlash distances, you will have to set your reference point again.\n"
                   "Do you still want to set backlash distances?"},
            {2110, "\n- Control State"},
            {2111, "AutoSave Complete"},
            {2115, "Warning: If you reset the Control settings, you will be required\nto restart the application for "
                   "the changes to take effect.\nAre you sure you want to reset the Control settings?"},
            {2125, "\n- Window State"},
            {2126, "\n- Other Settings"},
            {2127, "\n- Tool Library"},
            {2128, "\n- Security Settings"},
            {2130, "Error restoring the following setting(s):"},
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
            {2155, "&Hide"},
            {2156, "Error creating frame in which to float the window"},
            {2159, "deg/min"},
            {2160, "in/min"},
            {2161, "mm/min"},
            {2167, "Time %02d:%02d  :  (%ld) Parts in %02d:%02d:%02d"},
            {2168, "Part Time %02d:%02d"},
            {2172, "Jog Control"},
            {2173, "Operator Panel"},
            {2176, "Standard"},
            {2177, "ATC Control"},
            {2178, "You must stop running or verifying the program first."},
            {2179, "You must close the Wizard Dialog before exiting."},
            {2180, "Turns on and off the %s output.  It is currently %s"},
            {2181, "Indicates the state of the %s input.  It is currently %s."},
            {2191, "Verify"},
            {2198, "Position"},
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
            {2260, "Unable to delete autosave file: %s\nYou need to delete this file manually."},
            {2261, "Autosaving %s..."},
            {2262, "Error creating autosave file: %s\nYou should save this file often.\n\nMake sure your disk is not "
                   "full and that you have the correct permissions,\nor select a new Autosave Directory in the "
                   "Editor Preferences dialog."},
            {2264, "IMPORTANT:  Forcing the machine to be Homed can result in tool crashes.\nBefore performing this "
                   "action, you should be certain that the current\nReference Point is VERY CLOSE to the actual "
                   "Reference Point.\nNote that you should not depend on the accuracy of the Reference Point after "
                   "doing this.\n\nAre you sure you want to use the current Reference Point as the machine's "
                   "Reference Point?"},
            {2500, "Release the Ctrl key to dock the window or press it to prevent docking"},
            {2501, "Are you sure you want to reset the current position to ZERO on all axes?\n\n[To disable this "
                   "prompt, see the Misc. tab of the Setup, Preferences dialog]"},
            {3200, "Machine Info"},
            {3001, "Unable to continue until the E-Stop is released."},
            {3002, "Unable to continue until the Shield is closed."},
            {3003, "Press F5 to Continue"},
            {8228, "Renumbering File..."},
            {8273, "Renumbering Successful"},
            {8336, "in"},
            {8337, "mm"},
            {8771, "Station must be down when its offset is set."},
            {57345, "Press CTRL-SPACE at any time to perform a keyboard Stop."},
            // The entry messages of the dialogs' number fields.
            {61713, "Please enter a number."},
            {61714, "Please enter an integer between %1 and %2."},
            {61715, "Please enter a number between %1 and %2."},
            // Command prompts: the status-bar text, a newline, the tool tip.
            {32775, "Pause the program after the line it is on\nPause"},
            {32776, "Stop the program and the machine at once\nStop"},
            {32780, "Renumber the blocks of the program or format it\nRenumber"},
            {32849, "Tell the tool changer which tool each station holds\nConfigure ATC"},
            {32855, "Set or check the machine's home position\nSet/Check Home"},
            // The areas of Machine Info and the position window.
            {32835, "The number of the tool in the spindle\nTool"},
            {32836, "The diameter of the tool in the spindle\nTool Diameter"},
            {32837, "The feed of the move being made, or *RAPID* for a rapid move\nFeed"},
            {32838, "The spindle's speed in revolutions per minute\nSpindle Speed"},
            {32839, "The pass through the program; a * marks a line of a sub-program\nPass"},
            {32840, "The line of the program being run\nBlock"},
            {32841, "The number of lines of the program\nProgram Length"},
            {32842, "The program lines before, at and after the one being run\nProgram Lines"},
            {32843, "The coordinate system the positions are given in\nCoordinate System"},
            {32844, "The time of the part being made, and of the parts made so far\nPart Timer"},
            {32850, "Machine Info.  Hold Ctrl key to reposition window.\nMachine Info"},
            {32856, "Position Window.  Hold Ctrl key to reposition window.\nPosition"},
            {32943, "Clamp or release the tool in the spindle\nDrawbar"},
            {32964, "Bring the tool of station 1 into use, or put it away\nStation 1"},
            {32965, "Bring the tool of station 2 into use, or put it away\nStation 2"},
            {32966, "Bring the tool of station 3 into use, or put it away\nStation 3"},
            {32967, "Bring the tool of station 4 into use, or put it away\nStation 4"},
            {32968, "Bring the tool of station 5 into use, or put it away\nStation 5"},
            {32969, "Bring the tool of station 6 into use, or put it away\nStation 6"},
            {32970, "Bring the tool of station 7 into use, or put it away\nStation 7"},
            {32971, "Bring the tool of station 8 into use, or put it away\nStation 8"},
            {32972, "Tell the turret which tool each station holds\nConfigure Turret"},
            {32984, "Show or hide the 3D view of the machine cell\n3D View"},
            {32985, "Turn the camera towards a point you click\nRedirect Camera"},
            {32986, "Drag the 3D image with the mouse\nDrag Image"},
            {32988, "Keep the camera's position for the next start\nSave Camera Position"},
            {32989, "Let the camera follow the tool\nFollow Me Camera"},
            {32997, "Reset Workcell\nReset"},
            {33007, "Shows/Hides the Cutaway View\nCutaway View"},
            {33002, "Send the tool to a point you click on the part\nSend Tool to Point"},
            {33003, "Send the tool to a corner you click on the part\nSend Tool to Corner"},
            {33017, "Run the active program, or continue a paused one\nRun/Continue"},
            {33018, "Check the active program in the verification window\nVerify"},
            {33042, "Reset Part\nReset Part"},
            {1160, "Continues running or verifyng the current program\nContinue Program"},
            {1161, "Stops running or verifying the current program\nStop Program"},
            {1162, "Displays prompts, messages, and warnings while operating the machine or verifying a program\n"
                   "Message Window"},
            {57600, "Start a new NC program\nNew"},
            {57666, "Show the index of the user's guide\nHelp Index"},
            {57670, "Show the user's guide\nHelp"},
            {57601, "Open an NC program\nOpen"},
            {57603, "Save the active NC program\nSave"},
            {57607, "Print the active NC program\nPrint"},
            {57634, "Copy the selection to the clipboard\nCopy"},
            {57635, "Cut the selection to the clipboard\nCut"},
            {57637, "Insert the clipboard's text\nPaste"},
            {61440, "Open"},
            {61442, "All Files (*.*)"},
        });
    });
}

// Leaves markers as they are, so the caller can fill the numbered ones itself:
// Str(61714).arg(1).arg(8) gives "Please enter an integer between 1 and 8."
QString Str(std::uint32_t id)
{
    // fromStdString reads its input as UTF-8, so a text with characters beyond ASCII has to be
    // stored in that encoding.
    return QString::fromStdString(StdStr(id));
}

// The one place where the shell's texts are read from the table. The result is the caller's own
// string, which it may keep or change without affecting the table.
std::string StdStr(std::uint32_t id)
{
    // Without this, a lookup made before anything else had registered the defaults would search a
    // table that lacks them. After the first time it costs only the check of the flag.
    RegisterShellStrings();
    return plat::StringTable::global().text(id);
}

// Walks the text once from left to right and builds the result beside it, replacing each marker
// with the next argument. FormatStr(2012, {"5"}) gives "Remove Tool 5?". Arguments are matched by
// position alone: "%d" and "%s" are treated alike, so the caller turns numbers into text, with any
// padding or decimals, beforehand.
std::string FormatStr(std::uint32_t id, std::initializer_list<std::string> args)
{
    // The scan below works on single bytes, which suits UTF-8 too, because the byte of "%" never
    // occurs inside a longer character.
    const std::string text = StdStr(id);
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes before the look at the following character, so a "%" at the very
        // end counts as ordinary text. "%%" is no escape here: "100%%" keeps both signs, and in
        // "%%d" the second sign still starts a marker.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            // When the arguments run out, the remaining markers vanish: 2180 with only "Coolant"
            // ends in "It is currently ". The inserted argument goes straight to the result and
            // isn't scanned again, so a file name that contains "%s" comes out as it is.
            if (next != args.end()) out += *next++;
            // Steps over the marker's letter; the loop's own step then moves past it. In "Remove
            // Tool %d?" the sign is at index 12, so i becomes 13 here and the scan goes on with
            // the "?" at 14.
            ++i;
        } else {
            out += text[i];
        }
    }
    // Arguments left over when the text has no more markers are ignored.
    return out;
}
