/*
 * Turns a file name into a loaded layout or a running demo script in the current render window.
 * The name is completed to a path, matched to an existing file and sorted by extension; then the
 * global mode picks the loader, except that during a running script the file's kind sets the mode
 * first.
 */
#include "sim3d/engine/FileLoader.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/ViewNavigation.h"

#include "gfx/ShapePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sim3d {

int FileKindOfPath(const std::string& path)
{
    std::string p = nativePath(path);
    std::size_t slash = p.find_last_of('/');
    std::size_t dot = p.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/cell" has no extension and gives 0.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string ext = p.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (ext == ".3DC") return 2;
    if (ext == ".K5Q") return 1;
    if (ext == ".DMO") return 3;
    if (ext == ".3DO") return 4;
    return 0;
}

int SetLayoutPath(SimContext& ctx, const std::string& path)
{
    const int kind = FileKindOfPath(path);
    if (kind == 0) {
        ShowEngineBox("Unknown type of the file: " + path, kBoxIconError);
        return 0;
    }
    // Returns before the path is stored, so a script does not displace the layout path.
    if (kind == 3) return 3;
    ctx.layoutPath = path;
    if (globals().resourceFolder.empty()) ResourceDirFromLayout(path);
    return kind;
}

namespace {

bool hasFolderOrDrive(const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
    // Also takes drive names without a slash, such as "C:cell.3dc".
    return name.size() >= 2 && name[1] == ':';
}

// The file as it exists: the name as given, else found without regard to case.
std::string existingFile(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    // With no match the path comes back unchanged, and the loader deals with the missing file.
    return gfx::findFileNoCase("", path).value_or(path);
}

}  // namespace

int LoadByFileType(const std::string& fileName)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    EngineGlobals& g = globals();
    if (fileName.empty()) {
        std::string path;
        if (g.mode == kModeCellSetup)
            path = "*.3DC";
        else if (g.mode == kModeCimSetup)
            path = "*.K5Q";
        else
            return 0;
        // The bare pattern stands as the path of a layout that has no file yet.
        ctx->layoutPath = path;
        CameraTopViewAll();
        return ResetWorld(*ctx, path);
    }
    // Plain joining works because programFolder ends in '/'.
    std::string name = hasFolderOrDrive(fileName) ? nativePath(fileName) : g.programFolder + fileName;
    name = existingFile(name);
    const int kind = SetLayoutPath(*ctx, name);
    if (kind == 0) return 0;
    if (kind == 3) {
        OpenDemoScript(name);
        return 1;
    }
    // A load asked for by the script must leave it open; other layout loads end it. Kinds other
    // than 1 and 2 go on to the switch with the mode unchanged.
    if (g.demo.loadingFromScript) {
        if (kind == 1) {
            g.mode = kModeCimSimulation;
            return ctx->cell->hasCimLoader() ? ctx->cell->loadCimLayout(*ctx, name) : LoadSetupLayout(name);
        }
        if (kind == 2) {
            g.mode = kModeCellSimulation;
            return LoadCellLayout(name);
        }
    } else {
        CloseDemoScript();
    }
    switch (g.mode) {
    case kModeCimSetup:
    case kModeCellSetup:
    case kModeProcessControl:
        return LoadSetupLayout(name);
    case kModeCimSimulation:
        return ctx->cell->hasCimLoader() ? ctx->cell->loadCimLayout(*ctx, name) : LoadSetupLayout(name);
    case kModeCellSimulation:
        return LoadCellLayout(name);
    default:
        return 0;
    }
}

int Set3DMode(int mode, const std::string& fileName)
{
    // Must come first, since LoadByFileType reads the mode. It stays set even when loading fails.
    globals().mode = mode;
    return LoadByFileType(fileName);
}

}  // namespace sim3d
