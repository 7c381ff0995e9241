#pragma once
// A test process's own connection to the X display it runs on, opened once and held until the process ends.
//
// A virtual X server started without "-noreset" resets itself whenever its last client leaves, and for that moment
// refuses new clients: a test program that starts just then cannot reach it (Qt ends such a program at once). The
// connection is tried again until the server takes it, and while it is held the server has a client and does not
// reset under the other connections this process (and the programs it starts) make.
//
//   if (HoldDisplay()) app = std::make_unique<QApplication>(argc, argv);   // the display is there now

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// True once the display named by DISPLAY took a connection (within the seconds given); false without DISPLAY.
inline bool HoldDisplay(int seconds = 60)
{
    static void* held = nullptr;
    if (held) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    // The X library is taken at run time: the test programs need not link it, and it is there wherever Qt draws on X.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return true;  // nothing to wait with: Qt tries on its own
    using OpenDisplay = void* (*)(const char*);
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
    if (!open) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!(held = open(name)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return held != nullptr;
}
