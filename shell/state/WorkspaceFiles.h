#pragma once
// Workspace files: named copies of the program INI that the operator saves and opens again later, each
// with its description ("Settings"/"Description", line breaks stored as "|", a typed line break "||").
// A workspace never carries the administrator's section "Security": saving leaves it out, and opening
// one keeps the program INI's own, so a workspace file can neither carry the password away nor unlock
// the machine. The program INI is replaced in one step: it is the old file or the new one, never a mix.
//
//   WorkspaceError e = SaveWorkspaceCopy(programIni, "/home/u/class1.ZORMILL", "Class 1\nVise at the left");
//   e = OpenWorkspaceCopy("/home/u/class1.ZORMILL", programIni);

#include <filesystem>
#include <string>
#include <string_view>

// The stored one-line form: every line break (Qt's "\n", or a carriage return with or without its line
// feed) becomes "||", so that the stored text reads back as lines.
std::string EncodeWorkspaceDescription(std::string_view text);
// The stored form read back: the "|" alternately a carriage return and a line feed, so that "||" is a
// line break; as plain text (each carriage return and line feed pair, and a lone one of either, a "\n").
std::string DecodeWorkspaceDescription(std::string_view stored);
// "Settings"/"Description" of a workspace file, decoded; empty when the file or the key is missing.
std::string ReadWorkspaceDescription(const std::filesystem::path& file);

struct WorkspaceError {
    int code = 0;            // 0 done; else the system's error number
    bool readOnly = false;   // the target exists and may not be written
    bool ok() const { return code == 0; }
};

// The program INI (less its "Security" section) written to target with the description.
WorkspaceError SaveWorkspaceCopy(const std::filesystem::path& programIni, const std::filesystem::path& target,
                                 std::string_view description);
// The workspace's settings in place of the program INI's, its own "Security" section kept. The
// workspace file itself may be read-only.
WorkspaceError OpenWorkspaceCopy(const std::filesystem::path& workspace, const std::filesystem::path& programIni);
