/*
 * Keeps the reference of host lines as one literal and the worked examples as a table, and turns
 * them into text in two ways. HostLinesText joins the literal and every table entry into one
 * indented document, built on its first call and kept from then on. ExampleTranscript looks up one
 * entry by file name, ignoring case, and transcriptText writes it as a file for --feed, with the
 * description as comment lines. Both read the same table, so a changed example shows in both,
 * while the literal's prose has to be kept in step by hand.
 */
#include "tools/simhost/HostLines.h"

#include <algorithm>
#include <cctype>

namespace {

// The lines of each mode and the replies, as `simhost --lines` prints them before the cells' examples.
const char* const kModeLines =
    "The lines the 3D control takes from its host: typed below the view, piped in, fed from a file (--feed) or\n"
    "sent over the serial line. The control upper-cases every line. Numbers are whole numbers unless said\n"
    "otherwise; lengths in micrometres (CNCSETPOS: tenths of a micrometre), angles in thousandths of a degree.\n"
    "A line no mode knows is answered \"LINEMSG Cannot process: <line>\".\n"
    "\n"
    "Set-up (modes 1 and 2): the cell is shown to be set up; every line is ignored.\n"
    "\n"
    "Cell simulation (mode 4, .3DC cells) and process control (mode 5); each line runs at once:\n"
    "  INIT c s                     s 2: every reply is sent, and the inputs of controller c at once;\n"
    "                               s 1: only replies holding GETJOINT, STOP or REINIT; s 0: none (the\n"
    "                               LINEMSG texts always come). Send \"INIT 1 2\" first.\n"
    "  CNCSETPOS set x y z rate     moves the machine of the axes set: mills and router three axes, the lathes\n"
    "                               two (CNCSETPOS set x z rate), the tool-changer mills a fourth (the rotary\n"
    "                               table, 1/100 degree); then the rate times 100 (0: the spindle stands)\n"
    "  JOINT set j1 ... j16         the robot's joints (five or six), then its gripper's opening, then the\n"
    "                               peripheral axes the cell binds to the numbers after them (Axis7= ... in\n"
    "                               the cell: the robot's slide, a belt, an XY table, a linear axis in\n"
    "                               micrometres, a rotary table in 1/1000 degree); each moves by the change\n"
    "                               since the last JOINT\n"
    "  J set j1 ... j6              as JOINT, the values 7 and 8 taken as 0\n"
    "  SETAXISTOZERO set a          peripheral axis 7 or 8 forgets its last value: the next JOINT moves it by\n"
    "                               its whole value\n"
    "  GRIPPER set 0|1              opens (0) or closes (1) the robot's gripper on what lies between its fingers\n"
    "  SETGRIPPERTYPE 1             reads the cell's layout (and its grippers) again\n"
    "  OUTPUT_DIGITAL c v1 ... v16  the outputs of controller c, 1 on and 0 off, with the actions the cell binds\n"
    "                               to them (a vise, a chuck, a feeder, a machine's cycle, the welder ...)\n"
    "  INPUT_DIGITAL c v1 ... v16   sets the inputs of controller c (only after INIT)\n"
    "  STARTMOTIONA set v           the welding motion value; ENDMOTIONA 1 clears it\n"
    "  SETRENDER 1 0|1              stops (0) or starts (1) the drawing\n"
    "  PROCESSCTRL id kind layout CURRENTINFO,v1,v2,...   (process control) the values of the tank, heated tank\n"
    "                               or pressure vessel whose internal id is id; the values joined by commas:\n"
    "                               kind 0 (level and flow tank), layout 0: level, inflow, outflow, an integer;\n"
    "                               kind 1 (heated and stirred tank), layout 0: first value, colour value, an\n"
    "                               integer, level, heater, an integer; kind 3 (pressure vessel), layout 0: the\n"
    "                               valve's two values, the pressure, an integer. Layout 1 puts two numbers\n"
    "                               and an integer before them; layout 2 is the long record (see the guide).\n"
    "\n"
    "CIM simulation (mode 3, .K5Q cells): a line runs at the next tick and is echoed \"LINEMSG <line>\"; the\n"
    "numbers are the objects' external ids (a device number above 200 names the device 200 less, or the\n"
    "station the cell's [Redirect] names):\n"
    "  CREATE object colour device place   a part (colour 1 to 7) or a template (colour 0) at the device's place\n"
    "  MOVE robot object device place      the robot takes the part or template from there\n"
    "  CLOSE robot object device place     the robot puts what it holds there\n"
    "  SETPOS robot 0 device place         the robot's tool goes 0.03 above the place\n"
    "  ROTATE robot n                      the robot's first joint turns n times 10 degrees\n"
    "  STOP, PASS, RELEASE palette conveyor station   a palette stops at, passes or leaves a station\n"
    "  START machine / END machine         a machine's cycle; START device robot target / END ... a process\n"
    "  DELETE object, DELETETYPE type, RENAME object id, ERROR object 0|1, SETPARTCOLOR object colour,\n"
    "  SETSPEED 0 factor, GETSPEED 0, CIMRESET, OPEN, CREATEEXT, RENAMEEXT, REPLACE, CREATEOBJPATH,\n"
    "  REPLACEOBJPATH\n"
    "\n"
    "Every simulation mode (3, 4 and 5) also takes:\n"
    "  MESSAGE text                 comes back as \"LINEMSG MESSAGE TEXT\"\n"
    "  MOVECAMERA de dt dd          the view's elevation and turn (degrees) and distance (metres) change by these\n"
    "  SETCAMERAPOS 0 e t d x y z   the main view: elevation, turn, distance and the point it looks at (reals)\n"
    "  RENDER, SETENVIRONMENT       draw again; read the cell's floor, walls and backdrop again\n"
    "  LOADFILE [name]              load a cell (the current one again without a name)\n"
    "  CREATEDEMOPART shape name x y z a    a part from shape.RWX at (-x, y, z) micrometres\n"
    "  SHOWOBJECTCUT object tag 0|1\n"
    "\n"
    "Replies (after INIT c 2):\n"
    "  INPUT_DIGITAL c v1 ...       the inputs of controller c: after INIT and whenever one changes\n"
    "  SETGRIPPER 1 mm 0            the gripper's opening after GRIPPER: it reads \"SETGRIPPER 1\" whatever the\n"
    "                               set; \"SETGRIPPER 1 mm 1\" with the widest opening when closing ran into\n"
    "                               something; a set without a robot answers nothing\n"
    "  IMPACT, IMPACT3, IMPACTSETJOINT set v1 ... v12   a motion ran into something and was refused: the\n"
    "                               values of the last motion taken\n"
    "  SETJOINT 1 j1 ... j8         a robot sent to a clicked point; GETJOINT 1 and REINIT 1 1 1 after a load\n"
    "  LINEMSG text                 a message (never filtered)\n"
    "A motion that runs into nothing has no reply; the host notes \"# no reply to <line>\" in its log.\n";

// The example of each cell shipped in resources/cells, worked through with the host (tests/simhost checks that
// every one draws the replies it names).
const std::vector<CellExample> kExamples = {
    {"ZORMILL.3DC", 4, "--virtual-clock",
     "the Zormill: the spindle on, the table and the head move, the spindle off and home",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
      "CNCSETPOS 1 -800000 0 400000 100", "CNCSETPOS 1 -800000 -300000 400000 100", "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0",
      "CNCSETPOS 1 0 0 0 100"}},
    {"KAVMILL.3DC", 4, "--virtual-clock", "the Kavmill: the same moves",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
      "CNCSETPOS 1 -1000000 0 500000 100", "CNCSETPOS 1 -1000000 -400000 500000 100",
      "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "CNCSETPOS 1 0 0 0 100"}},
    {"PELROUTER.3DC", 4, "--virtual-clock", "the Pelrouter: the gantry and the carriage travel over the table",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "CNCSETPOS 1 1000000 1000000 0 100",
      "CNCSETPOS 1 2000000 2000000 0 100", "CNCSETPOS 1 0 0 0 100"}},
    {"ZORLATHE.3DC", 4, "--virtual-clock", "the Zorlathe: the chuck turns, the carriage and the cross slide move",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
      "CNCSETPOS 1 -200000 -300000 100", "CNCSETPOS 1 0 0 100", "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0"}},
    {"KAVLATHE.3DC", 4, "--virtual-clock", "the Kavlathe: the same",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
      "CNCSETPOS 1 -200000 -300000 100", "CNCSETPOS 1 0 0 100", "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0"}},
    {"ZORMILLROBOT.3DC", 4, "--virtual-clock",
     "the robot (axes set 2) takes the part from the feeder and carries it over the table",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "GRIPPER 2 0", "< SETGRIPPER 1 69.999000 0", "GRIPPER 2 1",
      "< SETGRIPPER 1 20.000000 0", "JOINT 2 -90000 0 0 0 0 0 0", "GRIPPER 2 0", "< SETGRIPPER 1 69.999000 0"}},
    {"ZORMILLTENDING.3DC", 4, "--virtual-clock",
     "the robot tends the Zormill: output 1 puts a blank out of the feeder, the robot lays it in the vise,\n"
     "output 2 closes the vise, output 3 runs the mill's cycle (input 2 on while it runs), the robot takes\n"
     "the part out and lays it on the bench",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0", "< INPUT_DIGITAL 1 1 0 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0", "GRIPPER 1 1", "< INPUT_DIGITAL 1 0 0 0 0",
      "< SETGRIPPER 1 20.000000 0", "JOINT 1 -90000 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 1 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 1 1 0", "< INPUT_DIGITAL 1 0 1 0 0",
      "< INPUT_DIGITAL 1 0 0 0 0", "OUTPUT_DIGITAL 1 0 1 0 0", "JOINT 1 -90000 0 0 0 0 0 0", "GRIPPER 1 1",
      "< SETGRIPPER 1 20.000000 0", "OUTPUT_DIGITAL 1 0 0 0 0", "JOINT 1 0 0 0 0 0 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0"}},
    {"ZORLATHEROBOT.3DC", 4, "--virtual-clock",
     "the robot tends the Zorlathe: a blank out of the feeder (output 1) held in the open chuck, the chuck\n"
     "closes on it (output 3), the robot steps back, the shield closes (output 2), the turning cycle runs\n"
     "(output 4, input 2 on while it runs), the shield and the chuck open and the robot takes the part out",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0", "< INPUT_DIGITAL 1 1 0 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0", "GRIPPER 1 1", "< INPUT_DIGITAL 1 0 0 0 0",
      "< SETGRIPPER 1 60.000000 0", "JOINT 1 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 0 1 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 1 1 0", "OUTPUT_DIGITAL 1 0 1 1 1",
      "< INPUT_DIGITAL 1 0 1 0 0", "< INPUT_DIGITAL 1 0 0 0 0", "OUTPUT_DIGITAL 1 0 0 1 0", "OUTPUT_DIGITAL 1 0 0 0 0",
      "JOINT 1 0 0 0 0 0 0 0", "GRIPPER 1 1", "< SETGRIPPER 1 60.000000 0"}},
    {"STATIONTENDING.3DC", 4, "--virtual-clock",
     "the robot loads the milling station: a blank out of the feeder (output 1), into the station's clamp\n"
     "(output 4), the robot steps back, the doors close (output 3) and the cycle runs (output 5, input 2)",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0",
      "< INPUT_DIGITAL 1 1 0 0 0 0 0 0 0", "GRIPPER 1 0", "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0",
      "GRIPPER 1 1", "< SETGRIPPER 1 20.000000 0", "JOINT 1 -90000 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0",
      "GRIPPER 1 0", "< SETGRIPPER 1 69.999000 0", "JOINT 1 90000 0 0 0 0 0 0", "OUTPUT_DIGITAL 1 0 0 1 1 0 0 0 0",
      "OUTPUT_DIGITAL 1 0 0 1 1 1 0 0 0", "< INPUT_DIGITAL 1 0 1 0 0 0 0 0 0", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0"}},
    {"WELDCELL.3DC", 4, "--pace 0.3",
     "the welding robot takes the gun from its stand, welds along the seam with the welder on (output 1)\n"
     "and hangs the gun back (on the real clock: the welder's timer runs while the robot moves)",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "GRIPPER 1 0", "< SETGRIPPER 1 69.999000 0",
      "JOINT 1 -113502 -45824 124019 11804 -173502 0", "GRIPPER 1 1", "< SETGRIPPER 1 19.000000 0",
      "JOINT 1 139621 -49620 135759 3861 79621 0", "JOINT 1 137301 -35189 132820 -7630 77301 0",
      "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", "< LINEMSG Welding started", "STARTMOTIONA 1 10",
      "JOINT 1 138074 -35179 132888 -7709 78074 0", "JOINT 1 138847 -35169 132946 -7776 78847 0",
      "STARTMOTIONA 1 20", "JOINT 1 139621 -35162 132994 -7832 79621 0", "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0",
      "< LINEMSG Welding ended", "ENDMOTIONA 1", "JOINT 1 139621 -49620 135759 3861 79621 0",
      "JOINT 1 -113502 -45824 124019 11804 -173502 0", "GRIPPER 1 0", "< SETGRIPPER 1 69.999000 0",
      "JOINT 1 139621 -49620 135759 3861 79621 0"}},
    {"SLIDEROBOT.3DC", 4, "--virtual-clock",
     "the robot on its slide: the belt (axis 8) brings the blank to the robot, where the sensor sees it\n"
     "(input 1); the robot takes it, rides along its slide (axis 7) and turns to the rotary table, lets it\n"
     "go there, and the table (axis 9) turns it away in two quarter turns",
     {"INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "JOINT 1 0 0 0 0 0 0 0 340000 0",
      "JOINT 1 0 0 0 0 0 0 0 680000 0", "< INPUT_DIGITAL 1 1 0 0 0 0 0 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "GRIPPER 1 1", "< SETGRIPPER 1 30.000000 0",
      "JOINT 1 180000 0 0 0 0 30000 -1000000 680000 0", "< INPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "GRIPPER 1 0",
      "< SETGRIPPER 1 69.999000 0", "JOINT 1 180000 0 0 0 0 69999 -1000000 680000 90000",
      "JOINT 1 180000 0 0 0 0 69999 -1000000 680000 180000", "JOINT 1 0 0 0 0 0 69999 0 680000 180000"}},
    {"CIMCELL.K5Q", 3, "--virtual-clock",
     "the CIM cell: a part from the rack onto palette 0 at station 1, round the loop, into the machine\n"
     "station for its cycle and back into the rack; the storage system hands a template to palette 1",
     {"CREATE 100 1 4 1", "< LINEMSG CREATE 100 1 4 1", "STOP 0 10 1", "< LINEMSG STOP", "MOVE 1 100 4 1",
      "< LINEMSG MOVE", "CLOSE 1 100 10 0", "< LINEMSG CLOSE", "RELEASE 0 10 1", "< LINEMSG RELEASE", "PASS 0 10 3",
      "< LINEMSG PASS", "PASS 0 10 2", "< LINEMSG PASS", "STOP 0 10 1", "< LINEMSG STOP", "MOVE 1 100 10 0",
      "< LINEMSG MOVE", "CLOSE 1 100 3 1", "< LINEMSG CLOSE", "START 3", "< LINEMSG START 3", "END 3",
      "< LINEMSG END 3", "MOVE 1 100 3 1", "< LINEMSG MOVE", "CLOSE 1 100 4 5", "< LINEMSG CLOSE",
      "CREATE 50 0 8 5", "< LINEMSG CREATE", "STOP 1 10 3", "< LINEMSG STOP", "MOVE 8 50 8 5", "< LINEMSG MOVE",
      "CLOSE 8 50 10 1", "< LINEMSG CLOSE"}},
    {"CIMWELD.K5Q", 3, "--virtual-clock --pace 8",
     "the CIM welding station: the arm takes the torch and welds round the pipe, and puts it back",
     {"START 1", "< LINEMSG START 1", "END 1", "< LINEMSG END 1"}},
    {"PROCESSCTRL.3DC", 5, "--mode 5 --pace 1",
     "process control: the level and flow tank (id 1, kind 0), the heated tank (2, kind 1) and the\n"
     "pressure vessel (3, kind 3) show the values sent (the gauges answer nothing)",
     {"PROCESSCTRL 1 0 0 CURRENTINFO,180,60,40,1", "PROCESSCTRL 2 1 0 CURRENTINFO,20,60,1,150,70,1",
      "PROCESSCTRL 3 3 0 CURRENTINFO,3,1,60,1"}},
    {"ZORMILLTABLE.3DC", 2, "--mode 2", "the Zormill's table as the clamp set-up shows it: a set-up cell takes no lines", {}},
    {"KAVMILLTABLE.3DC", 2, "--mode 2", "the Kavmill's table for the step clamps' set-up: no lines", {}},
    {"PELROUTERTABLE.3DC", 2, "--mode 2", "the Pelrouter's table with its mounting places: no lines", {}},
};

// Works on its own copy, so the caller's string stays as it was. ExampleTranscript puts both the
// wanted name and the table's name through it, which is what makes the lookup ignore case:
// "zormill.3dc" and "Zormill.3DC" both become "ZORMILL.3DC".
std::string inCapitals(std::string s)
{
    // std::toupper accepts only EOF and the values an unsigned char can hold. A plain char may be
    // negative for bytes above 127, so the cast has to come before the call.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string transcriptText(const CellExample& e)
{
    std::string text = "# " + e.cell + ": ";
    // A line break inside the description has to be followed by a new "# ". Without it the second
    // line of ZORMILLTENDING.3DC's description, "output 2 closes the vise, ...", would stand in
    // the file as a line to be sent to the control. Both branches are made std::string because a
    // char and a literal have no common type for the conditional.
    for (char c : e.about) text += c == '\n' ? std::string("\n# ") : std::string(1, c);
    // THIS_FILE is a placeholder for whatever name the transcript is saved under, as the name is
    // not known here. The line is a comment too, so feeding the file unedited does no harm to the
    // run.
    text += "\n# simhost " + e.options + " --feed THIS_FILE resources/cells/" + e.cell + "\n";
    // The "< reply" lines keep their prefix, since that is how --feed tells a reply to wait for
    // from a line to send. A set-up cell such as ZORMILLTABLE.3DC has an empty transcript, so its
    // text ends after the two comment lines.
    for (const std::string& line : e.transcript) text += line + "\n";
    return text;
}

}  // namespace

// Hands out the table itself, not a copy, in the order in which HostLinesText prints it; the
// reference stays good until the program's statics are destroyed. The vector is filled during
// static initialisation, so a static initialiser in another source file must not call this or the
// two functions below: the table may not have been built yet.
const std::vector<CellExample>& CellExamples()
{
    return kExamples;
}

// The text depends on nothing but constants, so one copy serves every call and the returned
// reference stays valid until the program's statics are destroyed. A caller that wants to change
// the text has to copy it first.
const std::string& HostLinesText()
{
    // The lambda is called on the spot, and the static keeps its result: the loop over the
    // examples runs on the first call only. The language also makes other threads wait while that
    // first call is still building the text.
    static const std::string text = [] {
        std::string t = kModeLines;
        t += "\nExamples: each shipped cell of resources/cells with lines that work on it (\"< text\" a reply they\n"
             "draw). `simhost --example CELL > lines.txt` writes one as a transcript, and\n"
             "`simhost --virtual-clock --feed lines.txt resources/cells/CELL` feeds it as a controller would.\n";
        // Table order is print order, so a new entry in kExamples appears here without any change
        // to this function. Its place in the table decides which cells it is printed between.
        for (const CellExample& e : kExamples) {
            // The heading names the mode even where the options don't, as with "CIMWELD.K5Q (mode
            // 3; simhost --virtual-clock --pace 8)". The mode is printed from its own field, so it
            // has to agree with the options and the file's extension by hand. The two spaces after
            // the line break begin the description's indent.
            t += "\n" + e.cell + " (mode " + std::to_string(e.mode) + "; simhost " + e.options + ")\n  ";
            // Each further line of the description gets the same two spaces as the first, so the
            // block stays aligned under its heading. This is the counterpart of the "# " that
            // transcriptText puts in the same place.
            for (char c : e.about) t += c == '\n' ? std::string("\n  ") : std::string(1, c);
            t += "\n";
            // Four spaces set the transcript off from the description above it. They are for
            // reading only: transcriptText writes the same lines from the first column, and that
            // is the form meant for a file. An empty transcript adds nothing, so a set-up cell
            // shows just its heading and description.
            for (const std::string& line : e.transcript) t += "    " + line + "\n";
        }
        // The demo script has no entry in kExamples, so it is named here by hand, and
        // ExampleTranscript returns none when asked for it.
        t += "\nDEMOCELL.DMO (beside simhost) is a demo script: it loads its cell and plays its own lines.\n";
        return t;
    }();
    return text;
}

// The whole file name has to match, extension included, and nothing is stripped from it.
// "zormill.3dc" finds its entry, while "ZORMILL" and "resources/cells/ZORMILL.3DC" find none. A
// returned text is never empty, because transcriptText writes its comment lines even for a cell
// without a transcript, so having no value is the one sign of an unknown cell.
std::optional<std::string> ExampleTranscript(const std::string& cell)
{
    // Converted once, ahead of the search, as it is the same for each entry compared.
    const std::string wanted = inCapitals(cell);
    // Takes the first entry that matches. The table's file names all differ today; a second entry
    // for the same cell would be printed by HostLinesText but could not be reached here.
    const auto it = std::find_if(kExamples.begin(), kExamples.end(), [&](const CellExample& e) { return inCapitals(e.cell) == wanted; });
    // The end iterator must not be dereferenced, so this check has to stand before the call below.
    // An empty name ends here as well, since every entry has a file name.
    if (it == kExamples.end()) return std::nullopt;
    return transcriptText(*it);
}
