#pragma once
// Puts the cell simulation into the 3D engine: every render window made afterwards gets a simulated
// cell, the host commands "CNCSETPOS", "OUTPUT_DIGITAL" and "INPUT_DIGITAL" reach it, and the machine
// models are built by their own builders. Idempotent; the process-wide cell values are kept.
namespace sim3d {

void InstallCellSimulation();

}  // namespace sim3d
