/*
 * Turns the argument list into the start-up fields of CMyCommandLineInfo. Parse decides whether an
 * argument is a flag and strips its first character; ParseParam then acts on the first letter
 * alone and, for "L", settles the path against the disk.
 */
#include "shell/app/CommandLineInfo.h"

#include <cctype>
#include <system_error>

#include "core/base/SupportRoutines.h"

namespace {

bool FileThere(const std::filesystem::path& path)
{
    // With an error code passed in, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void CMyCommandLineInfo::ParseParam(std::string_view text, bool flag, const std::filesystem::path& documentsFolder,
                                    const ExistsFunction& exists)
{
    if (!flag || text.empty()) return;
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'T': alwaysOnTop = true; break;
    case 'E': learningLayout = true; break;
    case 'L': {
        // Letter and separator count too: "L:a.nc" (six characters) passes, "L:a.c" is ignored and
        // leaves an earlier file in place.
        if (text.size() <= 5) return;
        loadFile = true;
        // The character after "L" separates it from the path (-L:/work/part.nc).
        std::string path(text.substr(2));
        const auto first = path.find_first_not_of(" \t");
        path.erase(0, first == std::string::npos ? path.size() : first);
        if (!std::filesystem::path(path).has_extension()) {
            // This also cancels a file taken from an earlier "L" flag.
            loadFile = false;
            loadPath.clear();
            return;
        }
        const auto& there = exists ? exists : ExistsFunction(FileThere);
        // A path found in neither place is kept as given, so loadFile does not prove that the file
        // exists.
        if (!there(path) && !documentsFolder.empty()) {
            const std::filesystem::path inDocuments = documentsFolder / path;
            if (there(inDocuments)) path = inDocuments.string();
        }
        loadPath = path;
        break;
    }
    default: break;
    }
}

void CMyCommandLineInfo::Parse(std::span<const std::string> arguments, const std::filesystem::path& documentsFolder,
                               const ExistsFunction& exists)
{
    for (const std::string& argument : arguments) {
        bool flag = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
        // An absolute path ("/tmp/part.nc") is no "/T" flag: "/" starts a flag only when the text up to
        // the next "/" is not a folder of the root.
        if (flag && argument[0] == '/') {
            // "/tmp/part.nc" yields "/tmp", a folder, hence a path; "/L:/work/part.nc" yields
            // "/L:" and normally stays a flag.
            const auto end = argument.find('/', 1);
            std::error_code error;
            if (end != std::string::npos && std::filesystem::is_directory(argument.substr(0, end), error)) flag = false;
        }
        ParseParam(flag ? std::string_view(argument).substr(1) : std::string_view(argument), flag, documentsFolder,
                   exists);
    }
}

bool MachineOptionChoosesSimulation(std::span<const std::string> arguments)
{
    std::string value;
    // An "M" without a value does not choose simulation.
    return FindCommandOption(arguments, "M", &value) && !value.empty() && value[0] == 'T';
}
