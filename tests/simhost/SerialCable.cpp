#include "SerialCable.h"

#include <chrono>
#include <filesystem>
#include <thread>

SerialCable::SerialCable(const std::string& near, const std::string& far)
    : socat_({"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}, {})
{
    namespace fs = std::filesystem;
    for (int i = 0; i < 500 && !ready_; ++i) {
        ready_ = fs::exists(near) && fs::exists(far);
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
