// The restart helper: started by a control program that is about to exit for a restart, with the
// program's path and the name of the application mutex. It waits until the mutex is free (the program has
// ended), then starts the program again in its place.
//
//   rekindler <program> <mutex name>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/AppMutex.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: rekindler <program> <mutex name>\n");
        return 2;
    }
    plat::AppMutex mutex(argv[2]);
    // Up to a minute for the old program to end its shut-down.
    for (int i = 0; i < 600 && mutex.heldElsewhere(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (mutex.heldElsewhere()) {
        std::fprintf(stderr, "rekindler: %s did not end\n", argv[1]);
        return 1;
    }
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    std::perror("rekindler");
    return 1;
}
