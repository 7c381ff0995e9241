/*
 * Carries out one host command text and gives an int result. ExecCellCommand scans the text into a
 * CellCommand, answers a few words itself, hands others to the handler registered for them, and
 * passes whatever is left, as the untouched text, to ExecGeneralCommand. That function scans the
 * text again, because its commands mix names, integers and reals in their own layouts. State
 * passes between commands through the SimContext and globals(): an INIT, for example, decides
 * whether a later INPUT_DIGITAL is handled.
 */
#include "sim3d/engine/CellCommands.h"

#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

namespace sim3d {

// The scan stops at the first field that is no integer, and what was not read stays 0. "JOINT 1
// 100 200" gives index 1, values 100 and 200 followed by zeros, and fields 4, so only the field
// count tells a missing value from a written 0.
CellCommand ScanCellCommand(std::string_view text)
{
    CellCommand c;
    c.text = std::string(text);
    CommandScanner scan(text);
    if (auto w = scan.word()) c.word = *w;
    if (auto i = scan.integer()) c.index = *i;
    for (std::int32_t& v : c.values) {
        auto x = scan.integer();
        if (!x) break;
        v = *x;
    }
    c.fields = scan.fields();
    return c;
}

namespace {

// The pointer leads into the table's map, so a handler must not clear the table or replace its own
// entry while it runs.
int runHandler(SimContext& ctx, const std::string& word, const CellCommand& c)
{
    const CellCommandHandler* h = globals().cellCommands.find(word);
    return h ? (*h)(ctx, c) : 0;
}

}  // namespace

int ExecCellCommand(SimContext& ctx, std::string_view text)
{
    CellCommand c = ScanCellCommand(text);
    const std::string& w = c.word;
    if (w == "INIT") {
        // The status is the third field, after the index, and is stored under another number:
        // "INIT 2 1" sets initSendStatus to 2, and "INIT 2 2" sets it to 1. A missing status reads
        // as 0.
        switch (c.values[0]) {
        case 0:
            ctx.initSendStatus = 0;
            return 1;
        case 1:
            ctx.initSendStatus = 2;
            return 1;
        case 2:
            ctx.initSendStatus = 1;
            ctx.cell->reportInputs(ctx, c.index);
            return 1;
        default:
            SendLineMsg(&ctx, "IDS_InvalidInitStatus");
            return 0;
        }
    }
    if (w == "CNCSETPOS" || w == "JOINT") return runHandler(ctx, w, c);
    if (w == "J") {
        // J shares JOINT's handler but has its seventh and eighth values forced to 0, whatever the
        // text held. The word in c stays "J".
        c.values[6] = c.values[7] = 0;
        return runHandler(ctx, "JOINT", c);
    }
    if (w == "STARTMOTIONA") {
        // The integer scan would keep only the 2 of "STARTMOTIONA 1 2.5", so the text is scanned
        // again to get the third field as a real; a missing one gives 0.
        CommandScanner scan(text);
        scan.word();
        scan.integer();
        c.real = scan.real().value_or(0.0f);
        return runHandler(ctx, w, c);
    }
    if (w == "ENDMOTIONA") return runHandler(ctx, w, c);
    if (w == "SETAXISTOZERO") {
        // The handler's result is dropped here: 7 and 8 give 1 even when no handler is registered.
        if (c.values[0] == 7 || c.values[0] == 8) {
            runHandler(ctx, w, c);
            return 1;
        }
        SendLineMsg(&ctx, formatText(AppText("CannotProcess"), {std::string_view(c.text)}));
        return 0;
    }
    // The exact field counts matter: a GRIPPER without its one value, or with a second one, falls
    // through to ExecGeneralCommand and is reported as not processed.
    if (w == "SETGRIPPERTYPE" && c.fields == 2) return LoadCellLayout(ctx.layoutPath);
    if (w == "GRIPPER" && c.fields == 3) return runHandler(ctx, w, c);
    if (w == "INPUT_DIGITAL") {
        // Inputs are dropped until an INIT with status 1 or 2 has made this nonzero.
        if (ctx.initSendStatus == 0) return 0;
        return runHandler(ctx, w, c);
    }
    if (w == "OUTPUT_DIGITAL" || w == "PROCESSCTRL") return runHandler(ctx, w, c);
    if (w == "SETRENDER") {
        globals().renderSwitch = c.values[0];
        return 1;
    }
    return ExecGeneralCommand(ctx, text);
}

namespace {

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

int createDemoPart(SimContext& ctx, std::string_view text)
{
    CommandScanner scan(text);
    scan.word();
    auto pendingName = scan.word();
    auto objectName = scan.word();
    auto x = scan.real(), y = scan.real(), z = scan.real();
    scan.real();  // the angle is not used
    // Seven fields are the word, two names, three coordinates and the angle, so the angle must be
    // present though unused. The check also guarantees that the optionals read below hold values.
    if (scan.fields() != 7) return 0;
    ctx.pendingDemoName = *pendingName;
    WyObjectData record = WyObjectData::zeroed();
    record.setName(*objectName);
    record.setType("DEMO_PART");
    // Ids continue from the last one given and skip those in use; 999 is the highest handed out.
    int& counter = globals().demoIdCounter;
    ++counter;
    while (counter < 1000 && FindObjectByIntId(ctx, counter)) ++counter;
    if (counter >= 1000) return 0;
    record.intId = record.extId = counter;
    // Coordinates are divided by a million and x changes sign: an x of 250000 becomes -0.25.
    return CreateObjectAtLocation(ctx, record, -*x / 1000000.0f, *y / 1000000.0f, *z / 1000000.0f, 1);
}

int setCameraPos(SimContext& ctx, std::string_view text)
{
    CommandScanner scan(text);
    scan.word();
    auto view = scan.integer();
    float v[6];
    for (float& f : v) f = scan.real().value_or(0.0f);
    // The zeros filled in above never reach the camera: unless the word, the view and all six
    // numbers were read, nothing changes.
    if (scan.fields() != 8) return 0;
    // The number is tried as a window id first, then as a 1-based place among the extra views, so
    // 1 means extraViews[0]. Such a record counts only while its window still exists.
    ViewRecord* record = ctx.viewFor(WindowId(std::uint32_t(*view)));
    if (!record) {
        const int n = *view;
        if (n < 1 || n > int(ctx.extraViews.size())) return 0;
        record = &ctx.extraViews[std::size_t(n - 1)];
        if (!globals().windows || !globals().windows->isWindow(record->window)) return 0;
    }
    record->elevation = v[0];
    record->turnAngle = v[1];
    record->distance = v[2];
    record->target = {v[3], v[4], v[5]};
    // The view's tilt bar follows the camera, so that the next step on it goes on from there.
    FollowElevation(*record);
    PlaceOrbitCamera(ctx, *record);
    return 1;
}

}  // namespace

int ExecGeneralCommand(SimContext& ctx, std::string_view text)
{
    CommandScanner scan(text);
    const std::string word = scan.word().value_or("");
    if (word == "RENDER") {
        RedrawAllViews(ctx);
        return 1;
    }
    if (word == "LOADFILE") {
        SendLineMsg(&ctx, text);
        // The name is cut from the text by position, eight letters and one separator, so that
        // spaces inside it survive; scan.word() only tests that there is one. "LOADFILE MY CELL "
        // gives "MY CELL", and without a name the current layout is loaded again.
        std::string name = scan.word() ? std::string(trimRight(text.size() > 9 ? text.substr(9) : std::string_view()))
                                       : ctx.layoutPath;
        return LoadByFileType(name);
    }
    if (word == "SETENVIRONMENT") {
        ReadEnvironment(ctx, ctx.layoutPath);
        return 1;
    }
    if (word == "CREATEDEMOPART") return createDemoPart(ctx, text);
    if (word == "MOVECAMERA") {
        auto a = scan.real(), b = scan.real(), c = scan.real();
        // The three numbers are added to the main view's present values, so a partly read command
        // must be refused before the first addition.
        if (scan.fields() != 4) return 0;
        ctx.mainView.elevation += *a;
        ctx.mainView.turnAngle += *b;
        ctx.mainView.distance += *c;
        FollowElevation(ctx.mainView);
        PlaceOrbitCamera(ctx, ctx.mainView);
        return 1;
    }
    if (word == "SETCAMERAPOS") return setCameraPos(ctx, text);
    if (word == "SHOWOBJECTCUT") {
        // Each declarator is finished before the next begins, so the fields are read in text
        // order; missing ones count as 0.
        int id = scan.integer().value_or(0), tag = scan.integer().value_or(0), show = scan.integer().value_or(0);
        return ShowObjectCut(ctx, id, tag, show);
    }
    if (word == "MESSAGE") {
        SendLineMsg(&ctx, text);
        return 1;
    }
    SendLineMsg(&ctx, "Cannot process: " + std::string(text));
    return 0;
}

}  // namespace sim3d
