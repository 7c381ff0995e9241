/*
 * Sends the engine's texts and notifications to the host and shows its message boxes. Host traffic
 * goes to the context's container through the host in the globals, boxes through the window system
 * there; either may be absent, and the output is then skipped. Language texts are looked up in the
 * file on each call, and a miss is written to an error file while the caller goes on with a
 * placeholder.
 */
#include "sim3d/engine/HostReplies.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ISimHost.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"

#include "platform/Profile.h"

#include <fstream>
#include <utility>

namespace sim3d {

namespace {
constexpr std::size_t kMaxReply = 511;
// With the 8 characters of "LINEMSG " in front, 503 gives 511, the same limit as kMaxReply.
constexpr std::size_t kMaxLineMsg = 503;
}  // namespace

void AppendToLog(SimContext& ctx, std::string_view line)
{
    if (!ctx.logFlag || ctx.logPath.empty()) return;
    // Opened and closed for each line; binary mode writes line ends just as the caller gave them.
    std::ofstream out(ctx.logPath, std::ios::app | std::ios::binary);
    out << line;
}

bool SendCellMessage(SimContext* ctx, std::string_view text)
{
    if (!ctx || text.size() > kMaxReply) return false;
    bool send = false;
    switch (ctx->initSendStatus) {
    case 1:
        send = true;
        break;
    case 2:
        // The words are matched anywhere in the text and by case: "GETJOINT 1" passes, "getjoint
        // 1" does not.
        send = text.find("GETJOINT") != std::string_view::npos || text.find("STOP") != std::string_view::npos ||
               text.find("REINIT") != std::string_view::npos;
        break;
    default:
        break;
    }
    // Held-back replies are logged too, under the other prefix; a text over the limit has already
    // returned and is not logged.
    if (ctx->logFlag) AppendToLog(*ctx, std::string(send ? "Send Message  : " : "UnSend Message: ") + std::string(text) + "\n");
    if (send && globals().host) globals().host->copyData(ctx->container, kCopyDataSimReply, text);
    return send;
}

void SendLineMsg(SimContext* ctx, std::string_view text)
{
    if (!ctx || text.empty() || !globals().host) return;
    if (text.size() > kMaxLineMsg) text = text.substr(0, kMaxLineMsg);
    globals().host->copyData(ctx->container, kCopyDataSimReply, "LINEMSG " + std::string(text));
}

void PostToHost(SimContext& ctx, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (globals().host) globals().host->post(ctx.container, message, wParam, lParam);
}

namespace {
// The current context's main window, but only while it still exists; otherwise the box gets no
// owner.
WindowId boxOwner()
{
    SimContext* ctx = globals().currentContext;
    IWindowSystem* w = globals().windows;
    if (!ctx || !w || !w->isWindow(ctx->mainView.window)) return kNoWindow;
    return ctx->mainView.window;
}
}  // namespace

void ShowEngineMessage(int level, std::string_view text)
{
    const char* prefix = "Information:";
    unsigned style = kBoxIconInformation;
    switch (level) {
    case kLevelWarning:
        prefix = "Warning:";
        style = kBoxIconWarning;
        break;
    case kLevelInternalError:
        prefix = "Internal Error:";
        style = kBoxIconError;
        break;
    case kLevelError:
        prefix = "Error:";
        style = kBoxSystemModal;
        break;
    case kLevelFatal:
        prefix = "Fatal Error:";
        style = kBoxIconError;
        break;
    default:
        break;
    }
    if (IWindowSystem* w = globals().windows)
        w->messageBox(boxOwner(), std::string(prefix) + "\n" + std::string(text), kEngineCaption, style);
}

int ShowEngineBox(std::string_view text, unsigned style)
{
    IWindowSystem* w = globals().windows;
    // Without a window system the answer is kIdOk, so a yes/no question gets neither kIdYes nor
    // kIdNo.
    return w ? w->messageBox(boxOwner(), text, kEngineCaption, style) : kIdOk;
}

AppString LookupAppString(std::string_view section, std::string_view key)
{
    const std::string& file = globals().languageFile;
    if (file.empty()) return {0, std::string(key)};
    static constexpr const char* kNotFound = "String not found";
    std::string text = plat::Profile(file).GetString(section, key, kNotFound);
    // A key whose stored text is the placeholder itself counts as missing too. The first member
    // stays 1 after a miss; 0 means only that no language file is set.
    if (text == kNotFound) {
        std::ofstream err(globals().programFolder + "Wy3DSim.ERR", std::ios::app | std::ios::binary);
        err << "String not found in Section [" << section << "] in Key - " << key << "\n";
    }
    return {1, text};
}

std::string AppText(std::string_view key)
{
    return LookupAppString("ApplicationStrings", key).text;
}

std::string ModuleString(int id)
{
    switch (id) {
    case 1: return "Wy3DSim Control";
    case 2: return "Wy3DSim Property Page";
    case 222: return "XYZ P R: ";
    default:
        ShowEngineBox("Error Load String", kBoxIconError);
        return "";
    }
}

}  // namespace sim3d
