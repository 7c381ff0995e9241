#pragma once
// The Tools menu's commands over the application's tool library:
//   ToolLibraryCommand  "Setup &Library...": CDlgTools on a copy; OK takes the copy, saves the tool file, checks
//                       the current tool and the tool changer's stations against it. 1 on OK.
//   SelectToolCommand   "&Select Tool...": CDlgSelTool; the chosen tool becomes the current one (with a tool
//                       changer only through Configure ATC), or is inserted with "M06 T%d". 1 when acted on.

#include <filesystem>

class CToolLibrary;
class QWidget;
struct MachineContext;

int ToolLibraryCommand(MachineContext* context, CToolLibrary& library, const std::filesystem::path& toolFile,
                       QWidget* parent = nullptr);
int SelectToolCommand(MachineContext* context, const CToolLibrary& library, QWidget* parent = nullptr);
