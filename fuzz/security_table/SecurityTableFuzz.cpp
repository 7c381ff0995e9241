// Arbitrary bytes as a command-security file: a load either takes a table whose every id is found again and
// that saves back to a file of the same slots, or refuses it and keeps the table it had.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/machine/SecurityTable.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string pattern = (base / "wkav-security-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's inside `pattern` itself, so afterwards the string is the name
        // of the folder made. Check is a plain function, so the call runs in every build, which an
        // assert would not ensure.
        Check(::mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = SecurityFilePath(ScratchFolder());
    {
        // The inner scope closes the stream, so all bytes are in the file before Load opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    SecurityTable table;
    const std::uint16_t defaults[] = {100, 200, 300, 400, 500};
    // A known table is in place before the load, so a refused file can be shown to have left it
    // alone: five ids, modulus 3, none allowed.
    Check(table.Build(defaults, 5) == 1);
    table.SetMode(0);

    if (table.Load(file) == 0) {
        Check(table.Count() == 5 && table.Modulus() == 3);
        for (std::uint16_t id : defaults) Check(table.Lookup(id) >= 0 && table.IsAllowed(id) == 0);
        return 0;
    }

    const int n = table.Count();
    Check(n >= 1 && n <= SecurityTable::kMaxCount);
    // With the modulus at least 1 and below the count, a table that loads must have two slots or
    // more.
    Check(table.Modulus() >= 1 && table.Modulus() < n);
    for (int slot = 0; slot < n; ++slot) {
        const int found = table.Lookup(table.GetId(slot));
        // Ids are compared rather than slots, so a lookup that lands on another slot with the same
        // id passes.
        Check(found >= 0 && found < n && table.GetId(found) == table.GetId(slot));
        table.IsAllowed(table.GetId(slot));
    }
    table.IsAllowed(0xFFFF);

    // Gives every slot a known permission to compare after the reload.
    table.SetAll(1);
    Check(table.Save(file) == 1);
    // Twelve fixed bytes and three per slot: five slots make 27 bytes.
    Check(std::filesystem::file_size(file) == 12u + 3u * static_cast<unsigned>(n));
    SecurityTable back;
    Check(back.Load(file) == 1);
    Check(back.Count() == n && back.Modulus() == table.Modulus());
    for (int slot = 0; slot < n; ++slot) Check(back.GetId(slot) == table.GetId(slot) && back.Permission(slot) == 1);
    return 0;
}
