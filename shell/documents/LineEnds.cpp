/*
 * Finds a text's line end from its first line break, and puts a chosen line end in place of each
 * CR LF.
 */
#include "shell/documents/LineEnds.h"

std::string LineEndOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return "\n";
    if (text[at] == '\n') return "\n";
    // A CR with no LF right after it, even as the last character, counts as a lone CR.
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string WithLineEnds(std::string_view crlfText, std::string_view end)
{
    if (end == "\r\n") return std::string(crlfText);
    std::string out;
    out.reserve(crlfText.size());
    std::size_t from = 0;
    for (std::size_t at = crlfText.find("\r\n"); at != std::string_view::npos; at = crlfText.find("\r\n", from)) {
        out.append(crlfText.substr(from, at - from));
        out.append(end);
        from = at + 2;
    }
    out.append(crlfText.substr(from));
    return out;
}
