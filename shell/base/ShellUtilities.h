#pragma once
// Small routines the shell, the About box and the dialogs share: the tests for numeric entry texts, a
// resource of the program written to a file, and the version text of a program file.

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Empty, or digits with at most one ".".
bool IsUnsignedNumberText(std::string_view text);
// IsUnsignedNumberText, a lone "-", or "-" followed by an unsigned number text.
bool IsNumberText(std::string_view text);

// Writes the resource ":/<type>/<id>" (a resource pack registered at start may replace it) to the file;
// 1 when all its bytes were written, 0 when it is missing or the file cannot be written.
int WriteResourceToFile(int id, const QString& type, const std::filesystem::path& file);

constexpr std::uint32_t kVersionInvalidArg = 0x80070057;  // no version information, or no version text
// The file version a program file carries (the section ".korvanta_version": "FileVersion=<text>");
// 0 and the text, or a failure code with the text empty.
std::uint32_t GetFileVersionText(const std::filesystem::path& file, std::string& text);
