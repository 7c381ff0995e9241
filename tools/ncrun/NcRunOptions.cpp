/*
 * Turns the command line into an NcRunOptions and prints the help, both from one table of rows.
 * ParseNcRunOptions splits each argument into a name and a value, finds the row by its exact name
 * and lets the row's function check and store the value. Rules that span several options are
 * checked after the last argument, so the order of options on the command line does not matter for
 * them. Parsing stops at the first error, and options read before it stay set.
 */
#include "tools/ncrun/NcRunOptions.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Accepts the text only when the number uses all of it: "12x" stops after two of three characters
// and fails. An empty or too large number makes stoi throw, which also ends as false. On "12x" the
// output has already been set to 12, so callers must go by the result.
bool ParseInt(const std::string& text, int& out)
{
    try {
        size_t used = 0;
        out = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool ParseSeconds(const std::string& text, double& out)
{
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        // The comparison with 0 refuses zero and negative times, and also "nan", which stod can
        // read.
        return used == text.size() && out > 0;
    } catch (...) {
        return false;
    }
}

std::string Lower(std::string text)
{
    // The character goes in as unsigned because tolower is undefined for negative values, which a
    // plain char may hold for non-ASCII letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The order of the rows is the order of the help. A null value name marks a switch. The functions
// capture nothing, since the row holds a plain function pointer.
const std::vector<NcRunOption> kOptions = {
    {"--config", "NAME", "control program whose machine is simulated: zormill, kavmill, pelrouter, zorlathe, kavlathe",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         const std::string name = Lower(v);
         for (const char* known : {"zormill", "kavmill", "pelrouter", "zorlathe", "kavlathe"})
             if (name == known) {
                 o.config = name;
                 return true;
             }
         error = "unknown configuration '" + v + "'";
         return false;
     }},
    {"--controller", "NAME",
     "controller that runs the program: simulated (default), or stepper (the real machine's controller over an "
     "emulated motion card)",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         const std::string name = Lower(v);
         if (name == "simulated" || name == "stepper") {
             o.controller = name;
             return true;
         }
         error = "unknown controller '" + v + "'";
         return false;
     }},
    {"--ini", "FILE", "program INI with the machine description (read only)",
     [](NcRunOptions& o, const std::string& v, std::string&) {
         o.ini = v;
         return true;
     }},
    {"--data", "DIR", "folder of the code files (testctl.cod, Lathe.cod)",
     [](NcRunOptions& o, const std::string& v, std::string&) {
         o.data = v;
         return true;
     }},
    {"--verify", nullptr, "verify the program instead of running it",
     [](NcRunOptions& o, const std::string&, std::string&) {
         o.mode = NcRunOptions::Mode::Verify;
         return true;
     }},
    {"--estimate", nullptr, "estimate the program's runtime",
     [](NcRunOptions& o, const std::string&, std::string&) {
         o.mode = NcRunOptions::Mode::Estimate;
         return true;
     }},
    {"--trace", nullptr, "print one line per executed block (kind, line, end point)",
     [](NcRunOptions& o, const std::string&, std::string&) {
         o.trace = true;
         return true;
     }},
    {"--start-line", "N", "start at program line N (1 is the first)",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         if (ParseInt(v, o.startLine) && o.startLine >= 0) return true;
         error = "--start-line needs a line number, not '" + v + "'";
         return false;
     }},
    {"--homed", nullptr, "the machine counts as homed where it stands (the tool changer runs only on a homed machine)",
     [](NcRunOptions& o, const std::string&, std::string&) {
         o.homed = true;
         return true;
     }},
    {"--record", "FILE", "keep the moves the run executes in FILE, as the verification window records them",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--record needs a file name";
             return false;
         }
         o.record = v;
         return true;
     }},
    {"--draw", "WxH",
     "lathes: draw the run as the verification window does, in a window of W x H pixels (the stock, view and speed "
     "of the INI's \"Verify\" section)",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         // Lower case serves only to find the separator, so "640X480" works like "640x480": the x
         // is at index 3, the width is 640 and the height 480. With a side missing, as in "x480",
         // ParseInt gets an empty text and fails. The fields are set only after both numbers pass,
         // since a width of 0 stands for no drawing.
         const size_t x = Lower(v).find('x');
         int w = 0, h = 0;
         if (x != std::string::npos && ParseInt(v.substr(0, x), w) && ParseInt(v.substr(x + 1), h) && w > 0 &&
             h > 0 && w <= 10000 && h <= 10000) {
             o.drawWidth = w;
             o.drawHeight = h;
             return true;
         }
         error = "--draw needs a size such as 640x480, not '" + v + "'";
         return false;
     }},
    {"--picture", "FILE", "lathes: write the drawing at the end as a PPM picture (with --draw)",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "--picture needs a file name";
             return false;
         }
         o.picture = v;
         return true;
     }},
    {"--timeout", "SECONDS", "real time a run may take before it is stopped (default 60)",
     [](NcRunOptions& o, const std::string& v, std::string& error) {
         if (ParseSeconds(v, o.timeoutSeconds)) return true;
         error = "--timeout needs a number of seconds, not '" + v + "'";
         return false;
     }},
};

}  // namespace

const std::vector<NcRunOption>& NcRunOptionTable() { return kOptions; }

bool ParseNcRunOptions(const std::vector<std::string>& arguments, NcRunOptions& options, std::string& error)
{
    bool verify = false, estimate = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only two leading dashes make an option, so "-x" is taken as the program's name. A bare
        // "--" gets past this test and ends as an unknown option.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!options.program.empty()) {
                error = "more than one program: '" + options.program + "' and '" + argument + "'";
                return false;
            }
            options.program = argument;
            continue;
        }
        std::string name = argument, value;
        bool inlineValue = false;
        // The first equals sign splits, so "--ini=a=b" has the value "a=b". The flag is kept apart
        // from the text because "--ini=" does give a value, an empty one.
        if (const size_t eq = argument.find('='); eq != std::string::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
            inlineValue = true;
        }
        auto row = std::find_if(kOptions.begin(), kOptions.end(), [&](const NcRunOption& o) { return name == o.name; });
        if (row == kOptions.end()) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (row->value && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value (" + row->value + ")";
                return false;
            }
            // The next argument is the value whatever it looks like, even with leading dashes, and
            // moving the index on keeps it from being read again as an option or the program.
            value = arguments[++i];
        } else if (!row->value && inlineValue) {
            error = name + " takes no value";
            return false;
        }
        // The mode field keeps just the last of the two switches, so these flags remember whether
        // both were given.
        verify |= name == "--verify";
        estimate |= name == "--estimate";
        if (!row->apply(options, value, error)) return false;
    }
    if (verify && estimate) {
        error = "--verify and --estimate exclude each other";
        return false;
    }
    // Checked here rather than in the row, so that "--picture" may stand before "--draw".
    if (!options.picture.empty() && options.drawWidth == 0) {
        error = "--picture needs --draw";
        return false;
    }
    if (options.program.empty()) {
        error = "no program given";
        return false;
    }
    return true;
}

std::string NcRunUsage()
{
    std::ostringstream out;
    out << "usage: ncrun [options] program.nc\n"
        << "Runs an NC program on a simulated or emulated machine (a virtual clock: no real waiting) and prints the stop\n"
        << "text and the final positions. Exit status 0 only for \"Normal Program Stop\".\n\noptions:\n";
    for (const NcRunOption& o : kOptions) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Help texts start in column 24, or two spaces after a longer left part: "  --trace" has 9
        // characters and gets 15 spaces.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        out << left << o.help << "\n";
    }
    return out.str();
}
