#pragma once
// The state of Caps Lock and Num Lock for the status bar's CAP and NUM panes. Qt cannot read the lock
// keys; on an X display the keyboard is asked, elsewhere the state is unknown and both read off. Tests
// give a source of their own.

#include <functional>

struct KeyLocks {
    bool caps = false;
    bool num = false;
};
using KeyLockSource = std::function<KeyLocks()>;

// The keyboard's locks as the window system has them.
KeyLocks SystemKeyLocks();
