#pragma once
// The lathes' commands of their 3D cell: "&ACC..." and "&Tailstock..." in the Setup menu, "Send Tool to &Origin"
// in the 3D Image menu, and the picks in the cell (the shield opened by hand, the speed knob, the push button,
// the tailstock, and the control's notice that the shield opener moved).
class CWKAV32App;
class CCNC3DFrame;

void InstallLatheCellCommands(CWKAV32App& app);

// "&ACC...": the accessory dialog; after a change the cell is built again. "&Tailstock...": the tailstock
// dialog over the cell when there is one.
void RunLatheAccessories(CWKAV32App& app);
void RunLatheTailstock(CWKAV32App& app);
// "Send Tool to &Origin": the axes' positions shifted so that the cutting tool's point is on the stock's end face
// at the centre (with the verification's stock origin added). False when there is no stock or no tool model.
bool SendLatheToolToOrigin(CCNC3DFrame& frame);
