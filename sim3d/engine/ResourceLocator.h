#pragma once
// Where the engine's texts and shapes come from: the message language ("LANGUAGE.INI" in the program
// folder, the file "Wy3DSim.<language>"), and the RESOURCE folder of shapes and bitmaps, recognised by
// the shape file of the first object type ("ANALOG.RWX").
#include <string>

namespace sim3d {

// Reads the language and finds the language file, then the resource folder.
void ReadLanguageSetting();
// Looks for the resource folder: the start file's "Loading"/"Resource" (start option 1001), the
// program folder's "RESOURCE", then "KORVANTA/RESOURCE" in the system folder. The folder found
// becomes the graphics layer's shape path.
void LocateResourceDir();
// Used when a layout is loaded while the resource folder is still unknown: the layout's
// "Loading"/"Resource", then (modes 1 and 3) "../cimsetup/resource". 1 when found.
int ResourceDirFromLayout(const std::string& layoutPath);

// The file can be opened in the resource folder (names ignore case; "\" separates folders).
bool ResourceFileExists(const std::string& name);
// Full path of a file in the resource folder, or "" when it is not there.
std::string ResourceFilePath(const std::string& name);

// A path from a file or the host as this system spells it: "\" becomes "/".
std::string nativePath(std::string path);
// A file name without any folder part ("." and ".." refused): names of shapes and bitmaps that come
// from object names must stay inside the resource folder.
bool isPlainFileName(const std::string& name);

}  // namespace sim3d
