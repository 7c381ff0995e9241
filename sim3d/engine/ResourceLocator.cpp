/*
 * Finds the language file and the folder of shapes and bitmaps, and keeps both in the engine
 * globals. ReadLanguageSetting settles the program folder first, because the resource search it
 * then starts looks there. A folder is accepted only when it holds the probe shape. An empty
 * resourceFolder means none is known yet: file lookups then find nothing, and
 * ResourceDirFromLayout gives a later chance.
 */
#include "sim3d/engine/ResourceLocator.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"

#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

#include "platform/Profile.h"

#include <filesystem>
#include <fstream>

namespace sim3d {

namespace {

const std::string& probeFile()
{
    // Read from the type table on each call, so its first row must be filled before any search.
    return globals().objectTypes[0].shapeFile;  // "ANALOG.RWX"
}

bool probeIn(const std::string& folder)
{
    return !folder.empty() && gfx::findFileNoCase(folder, probeFile()).has_value();
}

bool fileReadable(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

}  // namespace

std::string nativePath(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool isPlainFileName(const std::string& name)
{
    // Both separators are refused, since nativePath would turn the second into the first.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

void ReadLanguageSetting()
{
    EngineGlobals& g = globals();
    // File names are joined to this folder with no separator between, so it has to end in one.
    if (g.programFolder.empty()) g.programFolder = executableFolder();
    std::string language = plat::Profile(g.programFolder + "LANGUAGE.INI").GetString("GENERAL", "APPLICATIONLANGUAGE", "ENG");
    if (language.size() > 256) language.resize(256);
    g.languageFile = g.programFolder + "Wy3DSim." + language;
    if (!fileReadable(g.languageFile)) g.languageFile.clear();
    LocateResourceDir();
}

void LocateResourceDir()
{
    EngineGlobals& g = globals();
    g.resourceFolder.clear();
    if (g.startOption == kStartOptionLoadingSection) {
        std::string folder = nativePath(plat::Profile(nativePath(g.startFileName)).GetString("Loading", "Resource", ""));
        if (probeIn(folder)) g.resourceFolder = folder;
    }
    // Each later place is tried only while the folder is still empty, so the first match wins.
    if (g.resourceFolder.empty() && probeIn(g.programFolder + "RESOURCE")) g.resourceFolder = g.programFolder + "RESOURCE";
    if (g.resourceFolder.empty() && probeIn(g.systemFolder + "/KORVANTA/RESOURCE"))
        g.resourceFolder = g.systemFolder + "/KORVANTA/RESOURCE";
    if (g.resourceFolder.empty()) return;  // a later layout load tries again
    gfx::shapePath().set(g.resourceFolder, gfx::ShapePath::Mode::Replace);
    if (!gfx::readShape(probeFile()))
        ShowEngineBox("Can't locate the RESOURCE directory (" + g.resourceFolder + ").", kBoxIconError);
}

int ResourceDirFromLayout(const std::string& layoutPath)
{
    EngineGlobals& g = globals();
    std::string folder = nativePath(plat::Profile(layoutPath).GetString("Loading", "Resource", ""));
    auto tryFolder = [&](const std::string& f) {
        // Only a folder that holds the probe joins the shape path, so failed attempts leave no trace.
        if (!probeIn(f)) return false;
        // Appended first so that readShape can find the probe there; once it reads, the folder
        // replaces the whole path.
        gfx::shapePath().set(f, gfx::ShapePath::Mode::Append);
        if (!gfx::readShape(probeFile())) return false;
        g.resourceFolder = f;
        gfx::shapePath().set(f, gfx::ShapePath::Mode::Replace);
        return true;
    };
    if (tryFolder(folder)) return 1;
    if (g.mode == kModeCimSetup || g.mode == kModeCimSimulation) {
        folder = "../cimsetup/resource";
        if (tryFolder(folder)) return 1;
    }
    // The message names the last folder tried, which in modes 1 and 3 is the fixed one.
    ShowEngineBox("Can't locate the RESOURCE directory (" + folder + ").", kBoxIconError);
    return 0;
}

std::string ResourceFilePath(const std::string& name)
{
    const std::string& folder = globals().resourceFolder;
    if (folder.empty()) return "";
    return gfx::findFileNoCase(folder, name).value_or("");
}

bool ResourceFileExists(const std::string& name)
{
    return !ResourceFilePath(name).empty();
}

}  // namespace sim3d
