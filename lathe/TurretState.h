#pragma once
// The lathes' eight-station tool turret as the machine context holds it (MachineContext::turret), and the record
// of one turret tool change being prepared.
//
// Stations 0 .. 7 (shown as 1 to 8); station 0 is the home station. Two copies of the station tools and of the
// current station: the actual ones change as blocks execute and as the operator's dialogs act; the run copies as
// the interpreter reads M6 lines ahead of the machine. Each run start copies actual to run.
//
// Threads: the run thread changes the actual copy while the user-interface thread's dialogs read it; those
// fields are atomics. The run copies belong to the run thread; the settings are read at set-up.

#include <array>
#include <atomic>

inline constexpr int kTurretStationCount = 8;
// No station is current (the turret was never homed, or the tool in use has no station).
inline constexpr int kNoTurretStation = 4096;

inline bool IsTurretStation(int station) { return station >= 0 && station < kTurretStationCount; }

struct TurretState {
    std::atomic<int> verified{0};              // the operator confirmed the station tools
    std::atomic<int> homed{0};
    std::atomic<int> currentStation{0};
    int runStation = 0;                        // the current station as the program run sees it
    std::array<std::atomic<int>, kTurretStationCount> stationTools{};   // tool in each station (0 none)
    std::array<int, kTurretStationCount> runStationTools{};
    std::atomic<int> homing{0};                // the homing lines run: the pre-run check passes
    int settingsChanged = 0;
    std::atomic<int> skipPreRunCheck{0};       // the reference commands run: the pre-run check passes
    int skippedToolChange = 0;                 // an M6 was passed over on the way to the start line
    // "Turret" settings: steps of the turret's channel, and feeds.
    int distPerTool = 1500;
    int extraDist = 300;
    int backupDist = 400;
    int t1BackupDist = 1000;
    int extraBackupDist = 10;
    double advanceFeed = 20;
    double backupFeed = 5;
    double extraBackupFeed = 1;
};

// The record of one M6: made by the turret's M6 hook, owned by its sequence block once queued.
struct TurretChange {
    double activeOffset[4] = {};   // the tool offset in force before the line
    int startStation = 0;
    int targetStation = 0;
    int tool = 0;                  // the tool to change to
    int previousTool = 0;
    bool insert = false;           // Q1234 or Q4321
    bool remove = false;           // Q4321
    bool stationChanged = false;   // the run copy of the target station took the tool
    bool overrideWasOn = false;    // the sequence switched the feed override off
    double blockStart[4] = {};
};
