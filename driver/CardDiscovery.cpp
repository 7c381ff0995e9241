/*
 * Parses a PCI identifier and adds the matching sysfs devices to the driver. Each folder found
 * becomes a SysfsPciFunction handed to AddCard, in the sorted order the search returns.
 */
#include "driver/CardDiscovery.h"

#include "driver/Axiscard.h"
#include "driver/SysfsPciFunction.h"

#include <charconv>
#include <memory>

namespace {

bool ParseHex16(std::string_view text, std::uint16_t& value)
{
    // A bare "0x" is too short to lose its prefix; parsing then stops at the "x" and refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 4) return false;
    unsigned parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
    // from_chars stops at the first character that is no hex digit, so "12g4" leaves end short and
    // fails; so does a second colon.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = static_cast<std::uint16_t>(parsed);
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParsePciId(std::string_view text, PciId& id)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    PciId parsed;
    if (!ParseHex16(Trimmed(text.substr(0, colon)), parsed.vendor) ||
        !ParseHex16(Trimmed(text.substr(colon + 1)), parsed.device))
        return false;
    // Written only once both halves have parsed, so a refused text leaves the caller's id as it
    // was.
    id = parsed;
    return true;
}

std::vector<std::uint32_t> AddSysfsCards(Axiscard& driver, const std::string& root, PciId id)
{
    std::vector<std::uint32_t> units;
    for (const std::string& folder : FindSysfsPciDevices(root, id.vendor, id.device)) {
        std::shared_ptr<AxiscardDevice> device;
        driver.AddCard(std::make_shared<SysfsPciFunction>(folder), &device);
        if (device) units.push_back(device->Unit());
    }
    return units;
}
