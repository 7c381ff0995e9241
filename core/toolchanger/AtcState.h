#pragma once
// The automatic tool changer's state, held by the machine context (MachineContext::toolChanger), and the
// record of one tool change being prepared.
//
// Two copies of the station table and of the spindle station: the actual ones change as blocks execute
// and as the operator's dialogs and commands act; the planned ones change as the interpreter reads M6
// lines ahead of the machine. Each run start copies actual to planned.
//
// Threads: the run thread changes the actual copy while the user-interface thread's dialogs read it
// (and change it between runs); those fields are atomics. The planned copy belongs to the run thread;
// the settings are changed only while no program runs.

#include "core/base/AxisVector.h"

#include <array>
#include <atomic>
#include <memory>

inline constexpr int kAtcStations = 4;
// The spindle holds no station's tool (a tool plug, an empty spindle), or the tool has no station.
inline constexpr int kAtcNoStation = 4096;
// Which station's tool is in the spindle is not known.
inline constexpr int kAtcUnknownStation = 0xFFFF;

inline bool IsAtcStation(int station) { return station >= 0 && station < kAtcStations; }

struct AtcState {
    std::atomic<int> verified{0};              // the operator confirmed stations and spindle
    std::atomic<int> spindleStation{kAtcUnknownStation};
    int plannedSpindleStation = kAtcUnknownStation;
    std::array<double, kAtcStations> stationX{};   // "X1".."X4" (machine coordinates)
    std::array<double, kAtcStations> stationY{};   // "Y1".."Y4"
    std::array<double, kAtcStations> stationZ{};   // "Z1".."Z4"; within 0.000001 of 0: not located yet
    double DX = 0;                             // side offset the spindle enters and leaves a station from
    int MaxUnlockAttempts = 25;                // clock pulses allowed to unlock the board, 5..500
    double ATCSafeMargin = 2;                  // an M6 closer than this to station 1's X warns first
    double DZ = 0;                             // clearance above a station's Z to pick a tool from
    double ZRef = 0;                           // added to the Z of a station taught by SetAtcStation
    int DelayRaise = 0;                        // ms after raising or lowering a station
    int DelayRelease = 0;                      // ms after releasing or clamping the drawbar
    int DelayClamp = 0;                        // kept and written back
    int DelayShutoff = 0;                      // kept and written back
    int WarnZNotHome = 0;                      // kept and written back
    std::array<std::atomic<int>, kAtcStations> stationTool{};  // tool in each station (0 none)
    std::array<int, kAtcStations> plannedStationTool{};
    std::atomic<int> skipPreRunCheck{0};       // the reference commands run: the pre-run check passes
    int dirty = 0;                             // station locations changed: "ATC" is rewritten
    std::atomic<int> unsafeSeen{0};            // a station was found raised at the end of a run
    int PauseLowPress = 0;                     // pause after a long low-air-pressure wait
    int DelayPressure = 0;                     // ms of waiting after which PauseLowPress applies
    int DebugM6 = 0;                           // pause after every step of a change while single-stepping
    int m06Skipped = 0;                        // an M6 was passed over on the way to the start line
};

// The record of one M6: made by the M6 code hook, owned by the sequence block once queued.
struct ToolChangeJob {
    int state = 0;                  // the sequence's next state; -1 ended
    int spindleState = 0;           // the interpreter's spindle state at the M6 (0 off)
    double startPos[kMaxAxes] = {}; // machine position at the start of the block, Z corrected and <= 0
    double curPos[kMaxAxes] = {};   // where the moves emitted so far end
    AxisVector target{};            // the block's end point in machine coordinates; Z 0
    double lengthOffsetBefore = 0;  // Z tool-length offset before and after the block
    double lengthOffsetAfter = 0;
    int fromStation = kAtcUnknownStation;  // planned spindle station at the M6
    int toStation = kAtcNoStation;  // station of the new tool
    int oldTool = 0;
    int newTool = 0;
    int kind = 0;                   // 0 normal; 1 the spindle holds no station's tool; 2 the new tool has none
    int manual = 0;                 // Q1234 or Q4321: the reference tool by hand
    int remove = 0;                 // Q4321, or an unknown tool must come out first
    int placeTool = 0;              // the operator must place newTool in toStation
    int limitsSuspended = 0;        // this change suspended the soft-limit check
    int autoRemove = 0;             // the spindle held an unknown tool: out by hand, then a normal pick-up
};

// A new state: zeroed, spindle station unknown. Null when memory runs out.
std::unique_ptr<AtcState> CreateAtcState();
