#pragma once
// The executor's services as the machine runs them (core/engine/BlockExecutor.h): the coordinate transforms of the
// interpreter state against its current position, the arc preparation with the machine's arc settings, and
// scaling, rotation and polar coordinates switched on and off by G groups 11, 16 and 17. Creating the
// interpreter installs them.

#include "core/engine/BlockExecutor.h"

struct BlockList;
struct InterpreterState;

ExecutorServices StandardExecutorServices();
void InstallStandardExecutorServices();

// G group 11: code 0 switches scaling off; otherwise the line's end point (converted against the block start)
// is the centre and the factors are P for every axis, else I, J, K and the fourth centre word per axis (the
// default factor where none is given); a negative Z factor appends "Negative Z Scale Factor Commanded".
// 0 or 1043.
int ExecuteScalingGroup(InterpreterState& state, BlockList* output, int code);
// G group 16: code 0 switches rotation off; otherwise the end point is the centre and R the angle in degrees
// (0 without R; added to the current angle in incremental mode while rotation is on).
int ExecuteRotationGroup(InterpreterState& state, BlockList* output, int code);
// G group 17: code 0 switches polar coordinates off; otherwise they are planned in the current plane when off or
// when the plane changed.
int ExecutePolarGroup(InterpreterState& state, BlockList* output, int code);
