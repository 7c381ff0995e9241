#pragma once
// The host side of the text protocol: what the engine sends to the host window (the container in
// which a render window was created). Replies and "LINEMSG" texts are synchronous copy-data
// messages; notifications are posted, except the deletion notice, which is sent with a copy of the
// deleted object's name that is valid while the host handles it.
#include "sim3d/engine/SimConstants.h"

#include <cstdint>
#include <string_view>

namespace sim3d {

class ISimHost {
public:
    virtual ~ISimHost() = default;

    // WM_COPYDATA with the tag (kCopyDataSimReply) and the text, its length without terminator.
    virtual void copyData(WindowId to, int tag, std::string_view text) = 0;
    // A posted notification (kWmSimObjectCreated, kWmSimConveyorCreated, kWmSimObjectPicked,
    // kWmSimObjectTaken).
    virtual void post(WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // kWmSimObjectDeleted, sent: the host sees the name and the internal identifier before the
    // call returns.
    virtual void sendObjectDeleted(WindowId to, std::string_view name, int intId) = 0;
};

}  // namespace sim3d
