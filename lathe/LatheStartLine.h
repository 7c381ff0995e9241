#pragma once
// A lathe run that starts at a line, with the machine elsewhere than the lines before it leave it: one straight
// move of both axes to that place, at the machine's positioning feed (the mills raise or lower the vertical axis
// on its own). The run's start queues it behind the message that tells the operator, as StartAtLine does.

struct EngineRecord;

void LatheStartLineMove(EngineRecord* engine, const double target[4], const double current[4]);
