#pragma once
// The stock set-up of the main window ("Stock && &Vise..."): the clamps dialog for fixture type 0, the vise
// dialog for the others; a dialog that ends with result 8 has changed the type and the other one opens. After an
// OK the 3D window's work cell is built again. And the 3D verifier set-up ("&3D Verify Setup...").
class CWKAV32App;

void SetupStockAndVise(CWKAV32App& app);
void RunVerifierSetup(CWKAV32App& app);
// The Kavmill's "S&etup Tool Holder and ATC...": a new holder or carousel place rebuilds the 3D cell; a changer
// switched on or off (or moved to another port) restarts the program.
void SetupToolHolderAndAtc(CWKAV32App& app);
