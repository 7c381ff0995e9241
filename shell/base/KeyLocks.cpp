/*
 * Reads the lock keys from the X keyboard state; both stay off without XKB support, without an X
 * display or when the query fails.
 */
#include "shell/base/KeyLocks.h"

#include <QGuiApplication>

#ifdef WKAV_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

KeyLocks SystemKeyLocks()
{
    KeyLocks locks;
#ifdef WKAV_HAVE_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return locks;
    Display* display = x11->display();
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return locks;
    locks.caps = state.locked_mods & LockMask;
    // Which modifier bit Num Lock uses depends on the keyboard map, so it is looked up; zero means
    // none.
    const unsigned numMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    locks.num = numMask && (state.locked_mods & numMask);
#endif
    return locks;
}
