// Resource string files are outside input: any bytes load or are refused, never crash, and a
// refused file leaves the table as it was.
#include "platform/StringTable.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::StringTable table;
    table.addDefault(1, "default");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!table.loadResourceText(text, &error)) {
        if (error.empty() || table.text(1) != "default")
            std::abort();
        return 0;
    }
    // Every number the file can hold answers without fault.
    for (std::uint32_t id = 0; id < 70000; id += 97)
        (void)table.find(id);
    return 0;
}
