/*
 * Loads a CIM layout: its settings go into the cell state, its objects are loaded from the same
 * path, and its log section is handled last. An empty path or a failed object load ends it with 0.
 * A log that cannot be opened is only reported and switches logging off, while an opened one gets
 * a header and leaves its path in the context.
 */
#include "sim3d/CellSim/cim/CimLayoutLoader.h"

#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"

#include "platform/Profile.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace sim3d {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxApproachItems = 1000;

// The fallback goes to the profile lookup only; a text from which no number can be read gives 0.
float realSetting(const plat::Profile& p, const char* section, const char* key, const char* fallback)
{
    const std::string text = p.GetString(section, key, fallback);
    CommandScanner sc(text);
    const auto v = sc.real();
    return v ? *v : 0.0f;
}

// The log file must lie in the layout's own folder: a layout is outside input and may not have the
// control write anywhere else.
bool insideLayoutFolder(const std::string& layout, const std::string& file)
{
    if (file.empty()) return false;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(layout), ec).parent_path(), ec);
    fs::path target = fs::path(file);
    if (target.is_relative()) target = folder / target;
    target = fs::weakly_canonical(target, ec);
    if (ec) return false;
    // A direct child of the folder passes, such as "run.log"; "logs/run.log" does not, because its
    // parent is the subfolder.
    const fs::path parent = target.parent_path();
    return parent == folder && target.filename() != "" && target.filename() != "..";
}

// Joins a relative name to the layout's folder, as the check above does, rather than to the
// working directory.
std::string resolvedLogPath(const std::string& layout, const std::string& file)
{
    fs::path target(file);
    if (target.is_relative()) target = fs::path(layout).parent_path() / target;
    return target.string();
}

}  // namespace

CimSettings ReadCimSettings(const std::string& path)
{
    const plat::Profile p(path);
    CimSettings s;
    s.renderSteps = float(p.GetInt("General", "RenderSteps", 2));
    s.gripperSteps = float(p.GetInt("General", "GripperSteps", 2));
    s.deltaAbove = realSetting(p, "AbovePoints", "GeneralDeltaAbove", "0.08");
    // Counts above 1000 are cut, and with zero or a negative count the loop reads nothing.
    const int above = std::min(p.GetInt("AbovePoints", "NumItems", 0), kMaxApproachItems);
    for (int i = 1; i <= above; ++i) {
        const std::string text = p.GetString("AbovePoints", format("Pt%d", i), "TEMP 0 0 0");
        CommandScanner sc(text);
        AbovePoint ap;
        // "RACK 0 0.1 0" gives the name RACK and the offset (0, 0.1, 0). Names are cut to 11
        // characters and an unreadable number becomes 0.
        ap.name = sc.word().value_or("").substr(0, 11);
        const auto x = sc.real(), y = sc.real(), z = sc.real();
        ap.offset = {x.value_or(0), y.value_or(0), z.value_or(0)};
        s.abovePoints.push_back(ap);
    }
    s.approachGeneral = realSetting(p, "ApproachAngle", "General", "90.0");
    const int approach = std::min(p.GetInt("ApproachAngle", "NumItems", 0), kMaxApproachItems);
    for (int i = 1; i <= approach; ++i) {
        const std::string text = p.GetString("ApproachAngle", format("Ob%d", i), "TEMP");
        CommandScanner sc(text);
        s.approachNames.push_back(sc.word().value_or("").substr(0, 11));
    }
    return s;
}

int LoadCimLayout(SimContext& ctx, CimState& cim, const std::string& path)
{
    if (path.empty()) return 0;
    SendLineMsg(&ctx, "Loading from " + path + "...");
    // The settings come first: robots registered while the objects load read the approach angle.
    cim.settings = ReadCimSettings(path);
    // The cell already holds the new settings here and keeps them even when the objects fail to
    // load.
    if (!LoadSetupLayout(path)) {
        SendLineMsg(&ctx, "Cannot load " + path + "...");
        if (globals().windows) globals().windows->beep();
        return 0;
    }
    const plat::Profile p(path);
    if (p.GetInt("LogFile", "MessageToErrorFile", 0) != 0) {
        const std::string file = p.GetString("LogFile", "ErrorFile", "").substr(0, 259);
        std::ofstream out;
        // A refused name leaves the stream closed and so ends in the same branch as a file that
        // cannot be opened. Truncating starts the log afresh at each load.
        if (insideLayoutFolder(path, file)) out.open(resolvedLogPath(path, file), std::ios::trunc);
        if (out.is_open() && out) {
            const std::time_t now = std::time(nullptr);
            char stamp[64] = "";
            if (const std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y\n", t);
            out << "\n CIM Simulation  File: " << path << ", Time: " << stamp;
            ctx.logFlag = 1;
            ctx.logPath = resolvedLogPath(path, file);
        } else {
            ctx.logFlag = 0;
            ctx.logPath.clear();
            ShowEngineMessage(kLevelError, "Cannot write log file " + file);
        }
    }
    return 1;
}

}  // namespace sim3d
