#pragma once
// Qt's own file dialog (the one the program gets where the desktop offers none) opens so narrow that its Size, Type
// and Date columns read "427...tes", "Uni...ent" and "15 Dec...:53". Installed once, every file dialog of the program
// opens wide enough for them, keeps its centre, and sizes those columns to what they hold.

class QFileDialog;

void InstallFileDialogFit();
// What the installed filter does to a dialog as it shows; public for the tests.
void FitFileDialog(QFileDialog& dialog);
