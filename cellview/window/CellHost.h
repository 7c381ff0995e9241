#pragma once
// The windows of the program that host a 3D control, as the control reaches them: its replies (copy data, sent:
// handled before the control goes on) and its notifications (posted: handled later on the user-interface
// thread). Each hosting window registers under its window number; what reaches no registered window is dropped.
#include "sim3d/engine/ISimHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

class CellHost final : public sim3d::ISimHost {
public:
    static CellHost& Instance();

    struct Receiver {
        std::function<void(std::string_view text)> reply;
        std::function<void(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)> notify;
    };
    void Register(sim3d::WindowId window, Receiver receiver);
    void Unregister(sim3d::WindowId window);

    void copyData(sim3d::WindowId to, int tag, std::string_view text) override;
    void post(sim3d::WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;
    void sendObjectDeleted(sim3d::WindowId to, std::string_view name, int intId) override;

private:
    std::map<sim3d::WindowId, Receiver> receivers_;
};
