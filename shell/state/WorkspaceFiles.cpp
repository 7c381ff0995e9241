/*
 * Moves settings between the program INI and workspace files, working on the parsed text in memory
 * and writing it out in a single call at the end. Both directions drop the Security section of the
 * text they read; opening then puts back the section of the program INI being replaced.
 * Descriptions pass through an encoder and a decoder, since an INI value has to fit on one line.
 * Failures come back as errno-style codes.
 */
#include "shell/state/WorkspaceFiles.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/IniDocument.h"
#include "platform/Profile.h"

namespace {

constexpr std::string_view kSecurity = "Security";

std::optional<std::string> ReadFile(const std::filesystem::path& file, int& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A failed open need not set errno, and a code of 0 would mean success to the callers,
        // hence the fallback.
        error = errno ? errno : ENOENT;
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = EIO;
        return std::nullopt;
    }
    return text;
}

// The lines of one section as they stand in the text, its header first.
std::vector<std::pair<std::string, std::string>> SectionValues(const plat::IniDocument& doc, std::string_view section)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& key : doc.KeyNames(section))
        values.emplace_back(key, std::string(doc.Find(section, key).value_or("")));
    return values;
}

// A file without any write permission bit is read-only, whoever runs the program.
bool WritableOrAbsent(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // A file whose status cannot be read counts as writable here; the later write then reports the
    // real error.
    if (error || !fs::exists(status)) return true;
    return (status.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
           fs::perms::none;
}

}  // namespace

std::string EncodeWorkspaceDescription(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Steps over the line feed of a pair, so that "\r\n" gives one "||" and not two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "||";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeWorkspaceDescription(std::string_view stored)
{
    std::string raw;
    // The alternation runs through the whole text and ordinary characters do not reset it: "a||b"
    // becomes "a\r\nb" and then "a\nb", while "a|b|c" becomes "a\rb\nc" and then "a\nb\nc".
    bool carriageReturn = true;
    for (char c : stored) {
        if (c != '|') {
            raw += c;
            continue;
        }
        raw += carriageReturn ? '\r' : '\n';
        carriageReturn = !carriageReturn;
    }
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        out += raw[i] == '\r' ? '\n' : raw[i];
    }
    return out;
}

std::string ReadWorkspaceDescription(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {};
    return DecodeWorkspaceDescription(plat::Profile(file).GetString("Settings", "Description", ""));
}

WorkspaceError SaveWorkspaceCopy(const std::filesystem::path& programIni, const std::filesystem::path& target,
                                 std::string_view description)
{
    WorkspaceError result;
    // Checked before anything is read, so that a read-only target is reported as such and stays as
    // it is.
    if (!WritableOrAbsent(target)) {
        result.code = EACCES;
        result.readOnly = true;
        return result;
    }
    const std::optional<std::string> text = ReadFile(programIni, result.code);
    if (!text) return result;
    plat::IniDocument doc(*text);
    doc.DeleteSection(kSecurity);
    // A description the document refuses ends the save before the target is written.
    if (doc.Set("Settings", "Description", EncodeWorkspaceDescription(description)) ==
        plat::IniDocument::Change::kInvalid) {
        result.code = EINVAL;
        return result;
    }
    // Cleared because the write returns only true or false: an errno left by an earlier call would
    // otherwise be reported as its cause.
    errno = 0;
    if (!plat::AtomicFile::Write(target, doc.Text())) result.code = errno ? errno : EIO;
    return result;
}

WorkspaceError OpenWorkspaceCopy(const std::filesystem::path& workspace, const std::filesystem::path& programIni)
{
    WorkspaceError result;
    const std::optional<std::string> chosen = ReadFile(workspace, result.code);
    if (!chosen) return result;
    std::optional<std::string> current;
    {
        int ignored = 0;
        // A missing program INI is no error: its code is dropped, and the new file is written
        // without a Security section.
        current = ReadFile(programIni, ignored);
    }
    plat::IniDocument doc(*chosen);
    // The whole section goes before the program INI's own keys are copied in; merging alone would
    // let keys found only in the workspace survive.
    doc.DeleteSection(kSecurity);
    if (current) {
        const plat::IniDocument own(*current);
        for (const auto& [key, value] : SectionValues(own, kSecurity)) doc.Set(kSecurity, key, value);
    }
    // The program INI is the settings file of the running program: it is made writable first, as the
    // settings routines do.
    std::error_code error;
    if (std::filesystem::exists(programIni, error))
        std::filesystem::permissions(programIni, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    errno = 0;
    if (!plat::AtomicFile::Write(programIni, doc.Text())) result.code = errno ? errno : EIO;
    return result;
}
