/*
 * Reads the command line from left to right into a HostOptions and returns it, or returns no
 * options together with either a problem or a text to print. The first wrong argument or print
 * request ends the reading. Checks that involve two settings wait until all arguments are read,
 * because options and layout may come in any order.
 */
#include "tools/simhost/HostOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

const char* const kHostUsage =
    "usage: simhost [options] [LAYOUT]\n"
    "       simhost --lines | --example CELL\n"
    "Places the 3D control in a window and opens LAYOUT (.3DC cell, .K5Q CIM, .DMO demo script).\n"
    "Lines typed or piped on the standard input go to the control as host commands; every reply\n"
    "and LINEMSG of the control is printed and logged (\"< \"), and so is every line sent (\"> \").\n"
    "A line that drew no reply is noted (\"# no reply to ...\"). The host interprets no command itself.\n"
    "  --lines           print the lines each mode takes, the replies, and an example for each shipped cell\n"
    "  --example CELL    print the example of a shipped cell (e.g. ZORMILLTENDING.3DC) as a transcript\n"
    "                    for --feed\n"
    "  --mode N          open in mode N: 1 CimSetup, 2 CellSetup, 3 CIMSimulation, 4 CellSimulation,\n"
    "                    5 ProcessControl (default: by the layout's kind)\n"
    "  --serial          open the serial line (the port of WYSER.INI beside this program)\n"
    "  --show-joints     switch the control's joint-value display on, which also echoes every line\n"
    "                    that came in on the serial line as a LINEMSG\n"
    "  --log FILE        append every reply and note to FILE\n"
    "  --logo3d LAYOUT   set the control's Logo3D property: it opens LAYOUT as a CIM simulation\n"
    "  --virtual-clock   run the simulation on a virtual clock, 55 ms a tick, as fast as it goes\n"
    "  --feed FILE       feed the lines of FILE instead of the standard input, as a controller sends\n"
    "                    them: on the virtual clock each line once what the line before it started has\n"
    "                    run out; a line \"< text\" waits until the control has sent a reply beginning\n"
    "                    with text since the last line (at most --reply-wait seconds; when none comes\n"
    "                    the rest is not sent and the host ends with status 3); \"#\" starts a comment\n"
    "  --pace S          send a line only S seconds (of the simulation's clock) after the one before,\n"
    "                    and the first S seconds after the layout opened, the cell ticking in between\n"
    "                    (lines piped or fed; default 0: piped lines go out as they come)\n"
    "  --reply-wait S    how long a transcript's \"< text\" line waits (default 10 seconds)\n"
    "  --quit-at-end     leave when the input has ended and no demo script runs\n"
    "  --grab FILE       write a picture of the window to FILE (PNG) once the layout is drawn and the\n"
    "                    lines piped or fed have gone out and run\n"
    "  --grab-after S    take that picture only after S seconds of the simulation's clock, so that\n"
    "                    the lines sent have run and the robots have moved\n"
    "Exit status: 0; 1 when the layout cannot be opened; 2 for a wrong command line; 3 when a fed\n"
    "transcript's reply did not come. docs/simhost.md tells the same with the cells' pictures.\n";

namespace {

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Only the last extension counts, in any case: "cells/a.3dc" gives 4, "a.k5q.bak" gives 0.
int DefaultModeFor(const std::string& layout)
{
    const std::string ext = upper(std::filesystem::path(layout).extension().string());
    if (ext == ".3DC" || ext == ".DMO") return 4;
    if (ext == ".K5Q") return 3;
    return 0;
}

std::string ModeName(int mode)
{
    static const char* const names[] = {"CimSetup", "CellSetup", "CIMSimulation", "CellSimulation", "ProcessControl"};
    // The range check comes before the index: mode 4 reads names[3], while 0, the value for no
    // mode, gives the empty name.
    return mode >= 1 && mode <= 5 ? names[mode - 1] : "";
}

ParsedOptions ParseHostOptions(const std::vector<std::string>& arguments)
{
    HostOptions o;
    // Options stay empty and print stays None, which sets a failure apart from a request to print;
    // the problem's own line comes before the usage.
    auto fail = [](const std::string& problem) { return ParsedOptions{std::nullopt, problem + "\n" + kHostUsage, HostPrint::None, {}}; };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the next argument as it stands, even one beginning with a dash, and moves i past
        // it so that the loop doesn't read it again. At the end of the list it returns false and
        // leaves out untouched.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (a == "--mode") {
            // The length check refuses "12" as well as an empty value; a single digit then
            // converts by its distance from '0', so "4" gives 4.
            if (!value(text) || text.size() != 1 || text[0] < '1' || text[0] > '5')
                return fail("--mode takes a mode from 1 to 5");
            o.mode = text[0] - '0';
        } else if (a == "--serial") {
            o.serial = true;
        } else if (a == "--show-joints") {
            o.showJoints = true;
        } else if (a == "--log") {
            if (!value(o.logFile)) return fail("--log takes a file");
        } else if (a == "--logo3d") {
            if (!value(o.logo3D)) return fail("--logo3d takes a layout");
        } else if (a == "--virtual-clock") {
            o.virtualClock = true;
        } else if (a == "--quit-at-end") {
            o.quitAtEnd = true;
        } else if (a == "--grab") {
            if (!value(o.grabFile)) return fail("--grab takes a file");
        } else if (a == "--grab-after") {
            char* end = nullptr;
            if (value(text)) o.grabAfter = std::strtod(text.c_str(), &end);
            // A missing value leaves text empty and end null. "5s" stops at the "s", so *end is
            // not zero. The range test is written as a negation so that "nan", which strtod
            // accepts, is refused too: every comparison with it is false.
            if (text.empty() || !end || *end || !(o.grabAfter >= 0 && o.grabAfter <= 3600))
                return fail("--grab-after takes seconds from 0 to 3600");
        } else if (a == "--feed") {
            if (!value(o.feedFile)) return fail("--feed takes a file");
        } else if (a == "--pace" || a == "--reply-wait") {
            // The reference picks the field to fill, so both options share one parse and one range
            // check.
            double& seconds = a == "--pace" ? o.pace : o.replyWait;
            char* end = nullptr;
            if (value(text)) seconds = std::strtod(text.c_str(), &end);
            if (text.empty() || !end || *end || !(seconds >= 0 && seconds <= 3600))
                return fail(a + " takes seconds from 0 to 3600");
        } else if (a == "--lines") {
            // Returns at once: arguments before this one have been checked and are dropped, those
            // after it are not looked at.
            return {std::nullopt, {}, HostPrint::Lines, {}};
        } else if (a == "--example") {
            if (!value(text)) return fail("--example takes a cell's file name");
            return {std::nullopt, {}, HostPrint::Example, text};
        } else if (a == "--help" || a == "-h") {
            return {std::nullopt, kHostUsage, HostPrint::Usage, {}};
        } else if (a.starts_with("-")) {
            // Has to follow all the known options and precede the layout, or a mistyped option
            // would be taken for a file name. A layout whose name begins with a dash can be given
            // as "./-name.3DC".
            return fail("unknown option " + a);
        } else if (!o.layout.empty()) {
            return fail("one layout at a time");
        } else {
            o.layout = a;
        }
    }
    if (!o.layout.empty() && !o.logo3D.empty())
        return fail("--logo3d names the layout the control opens itself: give no other layout");
    // Only a layout of unknown kind needs --mode. For a known kind the mode is left at 0 in the
    // result, not replaced by the default.
    if (!o.layout.empty() && o.mode == 0 && DefaultModeFor(o.layout) == 0)
        return fail("no mode for " + o.layout + ": name one with --mode");
    return {o, {}, HostPrint::None, {}};
}
