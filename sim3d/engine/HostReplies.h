#pragma once
// How the engine answers its host: reply texts filtered by the INIT send status, unfiltered
// "LINEMSG" texts, notifications, the engine's message boxes with their level prefixes, and the
// texts of the language file.
#include "sim3d/engine/SimConstants.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

// A reply subject to the send status: 1 sends every text, 2 only texts containing "GETJOINT",
// "STOP" or "REINIT", 0 none. Logged when the context logs ("Send Message  : %s\n" or
// "UnSend Message: %s\n"). Texts of 512 characters or more are dropped. True when sent.
bool SendCellMessage(SimContext* ctx, std::string_view text);

// "LINEMSG " and the text (cut at 503 characters) to the context's container; an empty text is not
// sent. The text is sent as it stands, never used as a format.
void SendLineMsg(SimContext* ctx, std::string_view text);

// Posted notification to the context's container.
void PostToHost(SimContext& ctx, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

// A message box captioned "Wy3DSim" with the level's prefix ("Warning:", "Internal Error:", "Error:",
// "Fatal Error:", else "Information:") and a line break before the text; owned by the render window
// of the current context.
void ShowEngineMessage(int level, std::string_view text);
// A plain box captioned "Wy3DSim" (no prefix) with the given style; its answer.
int ShowEngineBox(std::string_view text, unsigned style);

// The language file's text for a key of a section: {1, text}, or {1, "String not found"} after
// logging the miss to "Wy3DSim.ERR"; without a language file {0, key}.
struct AppString {
    int found = 0;
    std::string text;
};
AppString LookupAppString(std::string_view section, std::string_view key);
// The text of a key of "ApplicationStrings" (the key itself without a language file).
std::string AppText(std::string_view key);

// A text of the module's string table ("Wy3DSim Control", "Wy3DSim Property Page", "XYZ P R: ");
// an unknown number shows "Error Load String" and gives "".
std::string ModuleString(int id);

// Appends a line to the context's log file when it logs.
void AppendToLog(SimContext& ctx, std::string_view line);

}  // namespace sim3d
