#pragma once
// The turret's index motion: one callback block per move of the card's third step channel (mask 4), at one
// constant rate (segment kind 17), from the step generator's planned position:
//
//   advance       (target - start) AND 7 stations, 8 to station 0: n x DistPerTool + ExtraDist at AdvanceFeed,
//                 forwards; an advance to station 0 homes: it stops where the home switch closes
//   back-up       BackupDist (T1BackupDist to station 0) at BackupFeed, backwards
//   extra back-up ExtraBackupDist at ExtraBackupFeed, backwards
//
// While a homing advance is queued the interpreter waits (machine flag 0x8000000), since where it stops is known
// only once it stopped. Under the simulated controller an index moves nothing and takes 10 ms.

#include <cstdint>

struct BlockLink;
struct CommandBlock;
struct TurretState;

inline constexpr int kTurretChannel = 2;
inline constexpr std::uint8_t kTurretChannelMask = 0x4;
// The card input of the turret's home switch (active low, like the limit switches).
inline constexpr std::uint8_t kTurretHomeInput = 0x10;

enum class IndexMove { Advance = 0, BackUp = 1, ExtraBackUp = 2 };

// Distance (steps) and feed of a move from station start to station target.
struct IndexPlan {
    std::int64_t steps = 0;
    double feed = 0;
    bool forwards = true;
    bool homing = false;   // an advance to station 0
};
IndexPlan PlanIndexMove(const TurretState& state, IndexMove move, int start, int target);

// A callback block whose handler is TurretIndexStep; null when the pool is empty.
CommandBlock* NewIndexBlock(int move, int start, int target);
int TurretIndexStep(void* context, BlockLink* item, int phase);
