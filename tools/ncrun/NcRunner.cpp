/*
 * Runs one NC program from file to exit status: it reads the program, builds the emulated machine
 * and its settings, sets up the machine context, runs or estimates the program and prints the
 * results. Global hooks such as the operator and the machine context point at objects local to
 * RunNcProgram, so they are cleared before it returns. The run takes place on the calling thread
 * in virtual time, while a watchdog measures real time. The trace listener and the final report
 * print through the same ConsoleOperator, which keeps their lines whole.
 */
#include "tools/ncrun/NcRunner.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>
#include <unistd.h>

#include "core/base/IRunDocument.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/SimulatedTime.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/Interpreter.h"
#include "core/engine/RunListeners.h"
#include "core/language/CodeTable.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "core/run/CRunThread.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "core/run/RuntimeEstimate.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChangeSequence.h"
#include "core/toolchanger/ToolChanger.h"
#include "driver/emulated/EmulatedAccessoryBoard.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "lathe/LatheDefaults.h"
#include "platform/NumberText.h"
#include "tools/ncrun/ConsoleOperator.h"
#include "tools/ncrun/NcRunEngine.h"
#include "tools/ncrun/NcRunMachine.h"
#include "tools/ncrun/ProgramFile.h"
#include "tools/ncrun/RunWatchdog.h"
#include "verify/mill/RunRecording.h"
#include "verify/turning/TurnRunDrawing.h"

#ifndef WKAV_RESOURCE_DIR
// The fallback is a relative path, so it is looked up from the folder ncrun is started in.
#define WKAV_RESOURCE_DIR "resources"
#endif

namespace {

// The settings of the INI given, over the machine's own base INI (a key the first file lacks comes from the
// next), never written back: ncrun leaves the files it reads as they were. A lathe's starting settings, which the
// lathe programs write into their INI where it lacks them, lie over the files as the entries that would be written.
class ReadOnlySettings final : public MachineSettingsReader {
public:
    ReadOnlySettings(std::vector<SettingEntry> entries, const std::vector<std::filesystem::path>& files)
        : entries_(std::move(entries))
    {
        // The order of the files is their rank: Holder asks them from first to last.
        for (const auto& file : files) layers_.push_back(std::make_unique<plat::Profile>(file));
    }
    // An entry ends the search, and the files are not asked. Its empty value gives the fallback,
    // but a value that is no number gives 0. GetDouble follows the same rule.
    int GetInt(const std::string& s, const std::string& k, int fallback) override
    {
        if (const SettingEntry* e = Entry(s, k))
            return e->value.empty() ? fallback : static_cast<int>(plat::ScanInteger(e->value, 10).value_or(0));
        const plat::Profile* p = Holder(s, k);
        return p ? p->GetInt(s, k, fallback) : fallback;
    }
    double GetDouble(const std::string& s, const std::string& k, double fallback) override
    {
        if (const SettingEntry* e = Entry(s, k))
            return e->value.empty() ? fallback : plat::ScanDouble(e->value).value_or(0.0);
        const plat::Profile* p = Holder(s, k);
        return p ? p->GetDouble(s, k, fallback) : fallback;
    }
    std::string GetString(const std::string& s, const std::string& k, const std::string& fallback) override
    {
        // Unlike the number readers, this returns an empty entry as it is and not the fallback.
        if (const SettingEntry* e = Entry(s, k)) return e->value;
        const plat::Profile* p = Holder(s, k);
        return p ? p->GetString(s, k, fallback) : fallback;
    }
    // Writes report success and are dropped, so a later read of the key still gives the old value.
    bool WriteInt(const std::string&, const std::string&, int) override { return true; }
    bool WriteString(const std::string&, const std::string&, const std::string&) override { return true; }

private:
    // Names match without regard to case, so "settings" finds "Settings". The sizes are compared
    // first because equal reads as many characters from b as a has.
    static bool Same(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }
    const SettingEntry* Entry(const std::string& section, const std::string& key) const
    {
        for (const SettingEntry& e : entries_)
            if (Same(e.section, section) && Same(e.key, key)) return &e;
        return nullptr;
    }
    // The choice is made key by key, so one section can take some keys from the first file and the
    // rest from the next. Null leaves the caller with its fallback.
    const plat::Profile* Holder(const std::string& section, const std::string& key) const
    {
        for (const auto& layer : layers_)
            if (layer->HasKey(section, key)) return layer.get();
        return nullptr;
    }

    std::vector<SettingEntry> entries_;
    std::vector<std::unique_ptr<plat::Profile>> layers_;
};

// Gives the run a document with nothing behind it but a name: there is no editor to save from or
// to mark an error in, so saving succeeds at once.
class ConsoleDocument final : public IRunDocument {
public:
    explicit ConsoleDocument(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    bool SaveBeforeRun() override { return true; }
    void SetInUse(bool) override {}
    void SelectErrorPosition(int, int) override {}

private:
    std::string name_;
};

// Indexed by block kind, so a name has to stand at its kind's number. An empty name makes the
// trace print the number alone.
constexpr const char* kKindNames[] = {
    "",          "end",      "offset",    "feed",       "rapid",     "arc-cw",     "arc-ccw",    "dwell",
    "speed",     "goto",     "call",      "return",     "prog-end",  "stop",       "output-on",  "output-off",
    "spindle",   "start-at", "sync-on",   "sync-off",   "chain",     "skip-move",  "machine-rapid", "coord-sys",
    "",          "wait-on",  "wait-off",  "units",      "length+",   "length-",    "length",     "run-log",
    "reference", "reference2", "",       "comp-left",  "comp-right", "comp-move",  "comp-lead",  "",
    "",          "text",     "callback",  "sequence",   "message",   "error",      "line",       "mode",
    "",          "error",    "cycle",     "comp-mode",  "comp-flush", "drain",     "barrier",    "limit-override",
    "mark",      "tool-change", "",       "capability", "move-to",   "tool",       "input-branch", "option",
    "pause",     "feed-override", "sound",
};
// This catches a missing or extra entry, but not two names that changed places.
static_assert(std::size(kKindNames) == kBlockKindCount, "a name (or none) for every block kind");

// The listener is a plain function with no argument for its own data, so it finds the console
// here. Set only while the console of RunNcProgram exists.
ConsoleOperator* g_console = nullptr;

std::string Number(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", value);
    // A tiny negative value such as -0.00001 rounds to "-0.0000". Dropping the sign keeps the
    // report the same whichever side of zero the value fell on.
    return std::strcmp(text, "-0.0000") == 0 ? "0.0000" : text;
}

// Bit i of the mask selects axis i: mask 5 prints the first and third axes. A space goes before
// each axis, so the text can be appended as it is, and a caller that wants it alone cuts the first
// character.
std::string Axes(MachineContext* context, const double* values, unsigned mask)
{
    std::string out;
    for (int i = 0; i < context->axisCount && i < kMaxAxes; ++i) {
        if (!(mask & (1u << i))) continue;
        out += " ";
        out += static_cast<char>(context->axes[static_cast<size_t>(i)].letter);
        out += Number(values[i]);
    }
    return out;
}

// Prints one line for each new block. The details depend on the kind because the block's fields
// are read by kind, and the step and the end point are added only where the block has them.
void TraceListener(MachineContext* context, int event, const std::string*)
{
    if (event != kRunNewBlock || !g_console) return;
    const QueueNode* node = context->currentNode;
    if (!node || !node->block) return;
    CommandBlock* block = node->block;
    const int kind = block->kind;
    std::ostringstream line;
    // Lines count from 0 inside the engine and from 1 in the report.
    line << "line " << context->currentLine.load() + 1 << " kind " << kind;
    if (kind > 0 && kind < kBlockKindCount && kKindNames[kind][0])
        line << " " << kKindNames[kind];
    if (kind == BlockLine) line << " \"" << block->line.text << "\"";
    if (kind == BlockSpindleSpeed) line << " S" << block->spindleSpeed.speed;
    if (kind == BlockTool) line << " T" << block->tool.tool;
    if (kind == BlockOutputOn || kind == BlockOutputOff) line << " " << block->output.output;
    if (kind == BlockMessage) line << " \"" << block->message.text << "\"";
    if (const std::string step = DescribeToolChangeBlock(block); !step.empty()) line << " (" << step << ")";
    if (const AxisVector* end = GetBlockEndPoint(block)) line << Axes(context, end->values, end->mask);
    std::string text = line.str();
    // A line break inside a text becomes the two characters \n, so a block stays on one trace
    // line. The replacement holds no line break, so the search moves on and ends.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) text.replace(at, 1, "\\n");
    g_console->Print("trace", text);
}

// The operator's "Configure ATC" on a machine whose tool changer was just set up: each station holds the
// first library tool assigned to it, the spindle is empty, and the emulated board holds the same.
AtcConfiguration LoadToolChanger(emu::EmulatedAccessoryBoard& board)
{
    AtcConfiguration configuration;
    // Going down from the highest number leaves the lowest in place: if tools 5 and 2 share a
    // station, 2 overwrites 5. The station is checked before it is used as an index.
    for (int tool = GetMaxToolNumber(); tool >= 1; --tool) {
        const int station = GetToolStation(tool);
        if (IsToolDefined(tool) && IsAtcStation(station))
            configuration.stationTools[static_cast<size_t>(station)] = tool;
    }
    // The board is filled from the finished configuration, so its sensors and the answer to
    // "Configure ATC" start out agreeing.
    board.SetToolInSpindle(false);
    for (int station = 0; station < kAtcStations; ++station)
        board.SetStationHoldsTool(station, configuration.stationTools[static_cast<size_t>(station)] != 0);
    return configuration;
}

void PrintToolChanger(ConsoleOperator& console, MachineContext* context)
{
    const AtcState* state = context->toolChanger;
    if (!state || !IsAtcActive()) return;
    std::string text = "stations";
    for (const auto& tool : state->stationTool) text += " " + std::to_string(tool.load());
    // Stations count from 0 here, so 3 prints as station 4. A number that is no station prints as
    // an empty spindle.
    const int spindle = state->spindleStation.load();
    text += ", spindle " + (IsAtcStation(spindle) ? "from station " + std::to_string(spindle + 1) : std::string("empty"));
    text += ", tool " + std::to_string(context->currentTool.load());
    console.Print("atc", text);
}

}  // namespace

// Returns 0 for a normal stop, 1 for a run that did not start, stopped otherwise or lost its
// output files, 2 when something could not be read or set up before the run, and 3 for a time-out.
// The objects are declared so that those used by the context, such as the clock, the machine and
// the settings, outlive it.
int RunNcProgram(const NcRunOptions& options, std::ostream& out, std::ostream& err)
{
    ProgramFile program;
    if (!program.Open(options.program)) {
        err << "ncrun: cannot read the program '" << options.program << "'\n";
        return 2;
    }
    // Simulated time: the run thread moves the clock, the poll and the stepper's service step run on it when due.
    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    SimulatedTime time(clock);
    std::unique_ptr<NcRunMachine> rig = MakeNcRunMachine(options, clock);
    std::vector<std::filesystem::path> iniFiles;
    if (!options.ini.empty()) {
        if (!std::filesystem::is_regular_file(options.ini)) {
            err << "ncrun: cannot read the INI '" << options.ini << "'\n";
            return 2;
        }
        iniFiles.emplace_back(options.ini);
    }
    // Added second, so a key in the user's INI wins over the machine's base INI.
    if (!rig->BaseIni().empty()) iniFiles.push_back(rig->BaseIni());
    // A lathe program writes its starting settings into an INI that lacks them: ncrun reads them as if it had.
    std::vector<SettingEntry> latheDefaults;
    if (NcRunEngine::IsLatheConfig(options.config)) {
        const LatheKind machine = options.config == "kavlathe" ? LatheKind::Kavlathe : LatheKind::Zorlathe;
        if (options.ini.empty()) {
            // Without an INI the lookup says of every key that it is missing. With one, only the
            // given file is asked, not the base INI.
            latheDefaults = LatheDefaultWrites([](std::string_view, std::string_view) { return std::nullopt; }, machine);
        } else {
            const plat::Profile given(options.ini);
            latheDefaults = LatheDefaultWrites(ProfileLookup(given), machine);
        }
    }
    // Stays null when there are neither files nor starting settings, and the context then gets no
    // reader.
    std::unique_ptr<ReadOnlySettings> settings;
    if (!iniFiles.empty() || !latheDefaults.empty())
        settings = std::make_unique<ReadOnlySettings>(latheDefaults, iniFiles);

    SetCodeTableFolder(options.data.empty() ? WKAV_RESOURCE_DIR : options.data);
    RegisterMachineConfig();
    RegisterInterpreterExtensions();
    RegisterToolChangerExtensions();
    RegisterRunControl();
    NcRunEngine engine(options);

    auto context = std::make_unique<MachineContext>();
    context->clock = &clock;
    context->simulatedTime = &time;
    context->settings = settings.get();
    LoadGeometryTolerance(context.get());
    ConsoleOperator console(out, context.get());
    SetOperator(&console);
    g_console = &console;
    // The tool library lives in the program INI, as the control programs keep it.
    engine.LoadTools(options.ini, latheDefaults);
    // Clears the globals that point at this function's locals. Each return from here on has to go
    // through it, or they would be left dangling.
    auto finish = [&](int status) {
        SetProgramViewListener(nullptr);
        g_console = nullptr;
        SetOperator(nullptr);
        SetMachineContext(nullptr);
        return status;
    };

    if (!InitMachineContext(context.get(), rig->ControllerType())) {
        err << "ncrun: the " << options.controller << " machine could not be set up (code file '" << context->codeFile
            << "')\n";
        // Shut down even after a failed setup, while the operator and the engine are still there.
        ShutdownMachineContext(context.get());
        return finish(2);
    }
    engine.RestoreCurrentTool(context.get());
    // --record: the moves are recorded as the verification window records them, with its "Verify" settings; on
    // the lathes, and with --draw, as the lathes' window records and draws them.
    const bool lathe = options.config == "zorlathe" || options.config == "kavlathe";
    std::unique_ptr<TurnRunDrawing> drawing;
    // On a mill "--draw" has no effect here. On a lathe either option is enough, since the drawing
    // also makes the recording.
    if (lathe && (options.drawWidth > 0 || !options.record.empty())) {
        const bool keep = !options.record.empty();
        const std::filesystem::path file =
            keep ? std::filesystem::path(options.record)
                 : std::filesystem::temp_directory_path() / ("ncrun-" + std::to_string(::getpid()) + "-VERIFY.NCP");
        // A lathe run that is only recorded gets a 640 by 480 window. Without "--record" the file
        // is a temporary one, named with the process id so that runs side by side do not share it.
        drawing = std::make_unique<TurnRunDrawing>(options.drawWidth > 0 ? options.drawWidth : 640,
                                                   options.drawHeight > 0 ? options.drawHeight : 480, options.ini,
                                                   file, keep);
        if (!drawing->Attach(context.get())) {
            err << "ncrun: cannot draw the run (recording '" << file.string() << "')\n";
            ShutdownMachineContext(context.get());
            return finish(2);
        }
    }
    std::unique_ptr<RunRecording> recording;
    // A lathe's recording is already made by the drawing, so this branch serves the mills.
    if (!options.record.empty() && !drawing) {
        VerifySettings view;
        if (!options.ini.empty()) view.Read(plat::Profile(options.ini));
        recording = std::make_unique<RunRecording>(options.record, view);
        if (!recording->Attach(context.get())) {
            err << "ncrun: cannot write the recording '" << options.record << "'\n";
            ShutdownMachineContext(context.get());
            return finish(2);
        }
    }
    ProgramText* ownText = nullptr;
    // The pointer remembers that the text was created here and must be freed here. A text the
    // context already had is filled but not freed.
    if (!context->program) context->program = ownText = CreateProgramText();
    SetProgramTextString(context->program, program.Text());
    // A path longer than the name field is cut to fit and still ends in a null.
    std::snprintf(context->program->name, sizeof context->program->name, "%s", options.program.c_str());
    if (options.trace) SetProgramViewListener(TraceListener);
    if (options.startLine > 0) context->startLine = options.startLine - 1;
    if (options.homed) SetHomed(context.get(), 1);
    // Without an active tool changer or a board the console gets no answer, and "Configure ATC" is
    // cancelled.
    if (IsAtcActive() && rig->AccessoryBoard()) console.SetAtcConfiguration(LoadToolChanger(*rig->AccessoryBoard()));

    MachinePoll poll(context.get());
    poll.Start();
    // The result is not used: a turret that did not home shows in its own report line, and the run
    // goes on.
    engine.PrepareTurret(context.get(), console);
    ConsoleDocument document(std::filesystem::path(options.program).filename().string());
    // The run goes on this thread, which would otherwise only wait for the run thread; the time-out is watched
    // beside it.
    const auto timeout = std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000));
    std::ostringstream timeoutText;
    timeoutText << "ncrun: the run did not end within " << options.timeoutSeconds << " s";
    RunThread().SetRunOnCaller(true);
    // Created before the start because the start call keeps this thread busy until the run ends.
    RunWatchdog watchdog(context.get(), timeout, timeoutText.str());
    int started = 0;
    switch (options.mode) {
    case NcRunOptions::Mode::Estimate: started = StartRuntimeEstimate(context.get(), &document); break;
    case NcRunOptions::Mode::Verify:
        // A verification is the ordinary run with this flag, which has to be set before the start.
        SetMachineFlags(context.get(), kFlagVerify, 1);
        started = StartDocumentRun(context.get(), &document);
        break;
    case NcRunOptions::Mode::Run: started = StartDocumentRun(context.get(), &document); break;
    }

    int status = 0;
    // Ends the watch before the results are judged, and tells whether the time ran out.
    const bool timedOut = watchdog.Finish();
    RunThread().SetRunOnCaller(false);
    if (!started) {
        console.Print("stop", "the run did not start");
        status = 1;
    } else if (timedOut) {
        err << timeoutText.str() << "\n";
        status = 3;
    } else {
        const uint8_t code = LastRunStopCode();
        // A block error has its message in the last box shown, so that text is used and the place
        // in the program added. Other codes have a fixed text.
        std::string text = code == kStopBlockError ? console.LastBox() : StopReasonText(code);
        if (code == kStopBlockError)
            text += " at line " + std::to_string(context->currentLine.load() + 1) + " column " +
                    std::to_string(context->errorColumn);
        console.Print("stop", std::to_string(code) + " " + text);
        status = code == kStopNormal ? 0 : 1;
    }
    poll.Stop();
    double machine[kMaxAxes] = {};
    double programPosition[kMaxAxes] = {};
    GetMachinePosition(context.get(), machine);
    // The active offset separates the two positions: machine 5.0 with an offset of 2.0 is program
    // 3.0.
    for (int i = 0; i < kMaxAxes; ++i) programPosition[i] = machine[i] - context->activeOffset[static_cast<size_t>(i)];
    // One bit for each axis: three axes give (1 << 3) - 1 = 7.
    const unsigned all = (1u << context->axisCount) - 1;
    // Cuts the leading space from Axes. This needs at least one axis, because substr(1) throws on
    // an empty text.
    console.Print("machine", Axes(context.get(), machine, all).substr(1));
    console.Print("program", Axes(context.get(), programPosition, all).substr(1));
    PrintToolChanger(console, context.get());
    if (options.mode == NcRunOptions::Mode::Estimate && status == 0) {
        console.Print("estimate", console.LastBox());
        // The totals behind the rounded text, to the last bit: what a change in the engine must keep.
        const RuntimeEstimate& totals = LastRuntimeEstimate();
        char exact[96];
        // Seventeen significant digits are enough to restore a double exactly.
        std::snprintf(exact, sizeof exact, "minutes %.17g distance %.17g", totals.minutes, totals.distance);
        console.Print("totals", exact);
    }

    if (drawing) {
        // Detached first, so that the count, the flush and the picture describe a finished
        // drawing.
        drawing->Detach();
        console.Print("drawn", std::to_string(drawing->Playback().RecordsPlayed()) + " records");
        if (!drawing->Flush()) {
            err << "ncrun: the recording '" << options.record << "' could not be written\n";
            // Only a success is lowered to 1, so an earlier time-out keeps its 3. The same holds
            // for the picture and the mill's recording.
            if (status == 0) status = 1;
        }
        if (!options.picture.empty()) {
            const std::unique_ptr<PixelCanvas> picture = drawing->Picture();
            if (!picture || !WritePpm(*picture, options.picture)) {
                err << "ncrun: cannot write the picture '" << options.picture << "'\n";
                if (status == 0) status = 1;
            }
        }
    }
    if (recording) {
        recording->Detach();
        if (!recording->Flush()) {
            err << "ncrun: the recording '" << options.record << "' could not be written\n";
            if (status == 0) status = 1;
        }
    }
    if (ownText) {
        // The context must not keep a pointer to the freed text when it is shut down.
        context->program = nullptr;
        FreeProgramText(ownText);
    }
    ShutdownMachineContext(context.get());
    return finish(status);
}
