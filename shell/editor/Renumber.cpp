/*
 * Rewrites an NC program line by line. RenumberText gives each line its number in a LineJob, lets
 * RenumberLine scan it once from left to right, and joins the rewritten or original lines. The one
 * thing carried from line to line is whether the line before held an M20, in which case the next
 * is copied untouched. An unknown return target or the progress callback can end the loop early,
 * leaving the finished lines in the result.
 */
#include "shell/editor/Renumber.h"

#include <algorithm>
#include <cctype>

#include "core/base/AppProfile.h"

namespace {

enum class LineResult { Unchanged, Changed, Stop };

struct Number {
    long value = 0;
    std::size_t end = 0;  // first character after the digits
    bool found = false;
};

// The number at `at`, after blanks.
Number ReadNumber(const std::string& s, std::size_t at)
{
    Number n;
    while (at < s.size() && s[at] == ' ') ++at;
    std::size_t end = at;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    n.found = end > at;
    // At most nine digits are converted, so the value fits a 32-bit long and stol cannot overflow;
    // end still passes all the digits.
    n.value = n.found ? std::stol(s.substr(at, std::min<std::size_t>(end - at, 9))) : 0;
    n.end = end;
    return n;
}

// Compares the number, not the text: "M 99" and "M099" match, M990 does not.
bool HoldsM99(const std::string& out, char m)
{
    for (std::size_t at = out.find(m); at != std::string::npos; at = out.find(m, at + 1)) {
        const Number n = ReadNumber(out, at + 1);
        if (n.found && n.value == 99) return true;
    }
    return false;
}

struct LineJob {
    const RenumberOptions& o;
    const std::string& delimiters;
    const std::function<int(int)>& labelLine;
    const std::function<bool()>& keepUnknownReturn;
    long newNumber;
    bool followsM20;
    bool nextFollowsM20 = false;
};

LineResult RenumberLine(const std::string& in, std::string& out, LineJob& job)
{
    const RenumberOptions& o = job.o;
    bool started = false, previousDelimiter = false, changed = false, relook = false;
    bool insertBlanks = o.blankMode == 0;
    std::size_t i = 0;
    out.clear();
    for (;;) {
        // Behind a comment delimiter the rest is copied as it stands, so letters in a comment are
        // never taken for words.
        if (previousDelimiter || job.followsM20) {
            out += in.substr(std::min(i, in.size()));
            break;
        }
        // The end of the line is read as '\0' and treated as a delimiter, so an empty line also
        // passes through the numbering below.
        const char raw = i < in.size() ? in[i] : '\0';
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        const bool delimiter = c == '\0' || job.delimiters.find(c) != std::string::npos;
        // The blanks before the comment go with it: "G1 X5 (cut)" keeps "G1 X5" of the block.
        if (!relook && delimiter && o.stripComments && (started || o.nMode != 0)) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            changed = true;
            break;
        }
        relook = false;
        // Counts as the start of the block, so a line opening with $ or % gets no number in front.
        if (c == '$' || c == '%') started = true;
        if (insertBlanks && started && c != '\0') {
            // "G1X5Y2" becomes "G1 X5 Y2". The first delimiter ends the inserting, after getting a
            // blank itself.
            if ((std::isalpha(static_cast<unsigned char>(c)) || delimiter) && !out.empty() && out.back() != ' ') {
                out += ' ';
                changed = true;
            }
            if (delimiter) insertBlanks = false;
        }
        if (c == 'M') {
            const Number n = ReadNumber(in, i + 1);
            if (n.found && n.value == 20) job.nextFollowsM20 = true;
        }
        if (c == 'O') {
            out += raw;
            started = true;
            ++i;
        } else if (c == 'N') {
            out += raw;
            ++i;
            // Only an N that opens the block is its number; a later one is copied like other
            // characters.
            if (!started) {
                started = true;
                if (o.nMode != 2) {
                    const Number n = ReadNumber(in, i);
                    if (o.nMode == 0) {
                        // Compared by value: with 10 due, "N0010" keeps its digits and the line is
                        // not marked as changed for it.
                        if (!n.found || n.value != job.newNumber) {
                            out += std::to_string(job.newNumber);
                            changed = true;
                        } else {
                            out += in.substr(i, n.end - i);
                        }
                        i = n.end;
                    } else {
                        // Takes back the N just copied, then skips its digits and the blanks after
                        // them: "N20 G1" leaves "G1".
                        out.pop_back();
                        i = n.end;
                        while (i < in.size() && in[i] == ' ') ++i;
                        changed = true;
                    }
                }
            }
        } else if (c == 'P') {
            out += raw;
            ++i;
            // Looks in the output so far, so the M99 has to stand to the left of the P.
            const bool isReturn = out.find('M') != std::string::npos ? HoldsM99(out, 'M') : HoldsM99(out, 'm');
            if (o.nMode == 0 && isReturn) {
                const Number n = ReadNumber(in, i);
                const int line = n.found ? job.labelLine(static_cast<int>(n.value)) : -1;
                if (line >= 0) {
                    // The same formula RenumberText uses for a line: with start 10 and increment
                    // 10, a label found at line index 4 gives 50.
                    out += std::to_string(o.start + static_cast<long>(line) * o.increment);
                    i = n.end;
                    changed = true;
                } else if (!job.keepUnknownReturn()) {
                    return LineResult::Stop;
                }
            }
        } else if (c == ' ') {
            if (o.blankMode == 1)
                changed = true;
            else
                out += ' ';
            ++i;
        } else if (started) {
            if (c != '\0') out += raw;
            ++i;
        } else {
            // The first word of the block: the new number goes in front, then the character is looked at again.
            started = true;
            if (o.nMode == 0) {
                out += "N" + std::to_string(job.newNumber);
                changed = true;
            }
            // The second look skips the comment stripping above, so when renumbering, a block that
            // is only a comment keeps it: "(cut)" becomes "N10 (cut)".
            relook = true;
            continue;
        }
        if (c == '\0') break;
        previousDelimiter = delimiter;
    }
    if (!changed) return LineResult::Unchanged;
    // Blanks ahead of the first word were copied before the number: "  G1" is "  N10 G1" by now
    // and loses the two in front. A line of blanks alone ends up empty.
    out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
    return LineResult::Changed;
}

}  // namespace

void RenumberOptions::Load(const AppProfile& p)
{
    // Out-of-range settings are pulled to the nearest limit. An increment of at least 1 keeps the
    // numbers rising, so no two lines share one.
    nMode = std::clamp(p.GetUiInt("Defaults", "RenumberNCodes", 0), 0, 2);
    start = std::clamp(p.GetUiInt("Defaults", "RenumStart", 1), 0, 10000);
    increment = std::clamp(p.GetUiInt("Defaults", "RenumIncr", 1), 1, 10000);
    blankMode = std::clamp(p.GetUiInt("Defaults", "RenumAddSpaces", 0), 0, 2);
    stripComments = p.GetUiInt("Defaults", "RenumStripComments", 0) != 0;
}

void RenumberOptions::Save(AppProfile& p) const
{
    p.WriteUiInt("Defaults", "RenumberNCodes", nMode);
    p.WriteUiInt("Defaults", "RenumStart", start);
    p.WriteUiInt("Defaults", "RenumIncr", increment);
    p.WriteUiInt("Defaults", "RenumAddSpaces", blankMode);
    p.WriteUiInt("Defaults", "RenumStripComments", stripComments ? 1 : 0);
}

RenumberResult RenumberText(const std::vector<std::string>& lines, const RenumberOptions& options,
                            const std::string& delimiters, const std::function<int(int)>& labelLine,
                            const std::function<bool()>& keepUnknownReturn,
                            const std::function<bool(int percent)>& progress)
{
    RenumberResult result;
    bool followsM20 = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& in = lines[i];
        std::string out;
        LineResult r = LineResult::Unchanged;
        const bool last = i + 1 == lines.size();
        LineJob job{options, delimiters, labelLine, keepUnknownReturn,
                    options.start + static_cast<long>(i) * options.increment, followsM20};
        // An empty last line is what a closing line end leaves behind; it gets no number, while an
        // empty line further up can.
        if (!(in.empty() && last)) r = RenumberLine(in, out, job);
        if (r == LineResult::Stop) {
            result.stopped = true;
            return result;
        }
        followsM20 = job.nextFollowsM20;
        if (i > 0) result.text += '\n';
        result.text += r == LineResult::Changed ? out : in;
        if (r == LineResult::Changed) result.changed = true;
        // Counts the lines before this one: four lines report 0, 25, 50 and 75. This line is
        // already in the text if the answer is to cancel.
        const int percent = static_cast<int>(static_cast<double>(i) * 100.0 / static_cast<double>(lines.size()) + 0.5);
        if (progress && !progress(percent)) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}
