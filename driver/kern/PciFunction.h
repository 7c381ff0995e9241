// The bus side of one card as a driver sees it: its memory windows (base address registers) and a name that
// identifies the card to every process on the host.
#pragma once

#include "driver/kern/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kern {

// One mapped memory window of a card. Accesses are 32 bits wide at byte offsets the caller has checked against
// Length(); they fail only when the card itself has gone away.
class Window {
public:
    virtual ~Window() = default;
    virtual std::size_t Length() const = 0;
    virtual bool Read32(std::size_t byteOffset, std::uint32_t& value) = 0;
    virtual bool Write32(std::size_t byteOffset, std::uint32_t value) = 0;
};

// The physical device object of one card: the resources the bus gave it.
class PciFunction {
public:
    virtual ~PciFunction() = default;
    // Maps the window of base address register bar (0-5); on failure returns null with the reason in status.
    virtual std::unique_ptr<Window> MapBar(int bar, Status& status) = 0;
    // A name that is the same for this card in every process (a lock file is made from it).
    virtual std::string Identity() const = 0;
};

}  // namespace kern
