/*
 * Checks numeric entry texts character by character, copies a Qt resource to disk and reads a
 * version text out of an ELF program. For the version, GetFileVersionText has ReadElfSection find
 * a named section through the file's section headers, then cuts the value out of its bytes.
 */
#include "shell/base/ShellUtilities.h"

#include <elf.h>

#include <QFile>
#include <cstring>
#include <fstream>
#include <vector>

// Tests form only: "" and "." pass too, so true doesn't mean that the text converts to a number.
// "1.2.3" fails at its second point.
bool IsUnsignedNumberText(std::string_view text)
{
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsNumberText(std::string_view text)
{
    if (IsUnsignedNumberText(text) || text == "-") return true;
    // "-1.5" is judged by its "1.5"; "--1" fails because the rest may hold no sign.
    return text.size() > 1 && text[0] == '-' && IsUnsignedNumberText(text.substr(1));
}

int WriteResourceToFile(int id, const QString& type, const std::filesystem::path& path)
{
    QFile resource(":/" + type + "/" + QString::number(id));
    if (!resource.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = resource.readAll();
    // Opened only after the resource has been read, so a missing resource leaves an existing file
    // untouched.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out.write(bytes.constData(), bytes.size());
    // Brings out write errors still hidden in the buffer before good() is asked.
    out.flush();
    return out.good() ? 1 : 0;
}

namespace {

constexpr const char kVersionSection[] = ".korvanta_version";
constexpr const char kVersionKey[] = "FileVersion=";

// The bytes of the named section of a 64-bit ELF file; false when the file is no such program.
bool ReadElfSection(const std::filesystem::path& path, const char* name, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
    // The name table's index must lie within the headers, and the cap bounds the allocation below.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum ||
        header.e_shnum > 4096)
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()),
                 static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))))
        return false;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size > (1u << 20)) return false;
    std::string table(names.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!in.read(table.data(), static_cast<std::streamsize>(table.size()))) return false;
    for (const Elf64_Shdr& section : sections) {
        // sh_name is an offset into the name table, so it is checked before use.
        if (section.sh_name >= table.size() || std::strcmp(table.c_str() + section.sh_name, name) != 0) continue;
        // A SHT_NOBITS section occupies no bytes in the file.
        if (section.sh_type == SHT_NOBITS || section.sh_size > 4096) return false;
        out.assign(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(out.size())));
    }
    return false;
}

}  // namespace

std::uint32_t GetFileVersionText(const std::filesystem::path& file, std::string& text)
{
    text.clear();
    std::string section;
    // A file that is no program, or carries no version, has no version information.
    if (!ReadElfSection(file, kVersionSection, section)) return kVersionInvalidArg;
    const std::size_t at = section.find(kVersionKey);
    if (at == std::string::npos) return kVersionInvalidArg;
    const std::size_t start = at + std::strlen(kVersionKey);
    // The value ends at a null byte or, without one, at the section's end.
    const std::size_t end = section.find('\0', start);
    text = section.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return text.empty() ? kVersionInvalidArg : 0;
}
