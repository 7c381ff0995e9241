#pragma once
// The turret turned by hand from Operate Turret: while "+" is held the turret advances towards its home station
// (stopping where the home switch closes), while "-" is held it backs up by the extra back-up distance. The move is
// an index block started at once on the card's turret channel through a queue node that the jog keeps until the
// button is released; then the motion is cut short and the node goes back to the pool. Either start clears the
// homed flag: where the turret stands is no longer known.
//
//   TurretJog jog;
//   jog.Start(context, IndexMove::Advance);   // pressed
//   jog.Poll();                              // every 100 ms: false once the move ended (at the switch)
//   jog.Stop();                              // released
//
// User-interface thread only, and only while no program runs (a program's run owns the step queue). Under the
// simulated controller nothing moves, as no index move does there.

#include "lathe/TurretIndex.h"

struct MachineContext;
struct QueueNode;

class TurretJog {
public:
    TurretJog() = default;
    TurretJog(const TurretJog&) = delete;
    TurretJog& operator=(const TurretJog&) = delete;
    ~TurretJog() { Stop(); }

    // False when refused: no turret (or not enabled), a program runs, a jog already held, or the node pool is empty.
    bool Start(MachineContext* context, IndexMove move);
    // The move's progress: a homing advance stops at the switch. True while it still moves.
    bool Poll();
    void Stop();
    bool Active() const { return node_ != nullptr; }
    IndexMove Move() const { return move_; }

private:
    MachineContext* context_ = nullptr;
    QueueNode* node_ = nullptr;
    IndexMove move_ = IndexMove::Advance;
    bool moving_ = false;
};

// The 3D cell's turret stepped one way (+1) or the other (-1) while a hold button is down; a no-op until the
// lathe's cell is there.
void SetTurretStepSeam(void (*step)(MachineContext* context, int direction));
void StepTurret3D(MachineContext* context, int direction);
