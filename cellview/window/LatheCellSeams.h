#pragma once
// The lathe programs' ways into their 3D cell: the tool models rebuilt after the tool library, the Select Tool
// command, the turret's configuration and a tool change of the run engine, the turret turned at the end of
// every index or by the Operate Turret dialog, and the stock built again when the turning verification's
// settings (its stock's size) are accepted. Each seam may be called from the run thread; the scene work is
// carried onto the user-interface thread and the caller waits for it, so the run's SETRENDER 0 ... SETRENDER 1
// bracket still holds no frame with half-built tools.
class CWKAV32App;

bool IsLatheCell(const CWKAV32App& app);
void InstallLatheCellSeams();
