#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace vdtest
{
/** Whether a display is there for tests that open real windows. The sanitizer build runs no
    window test: the framework's X11 and OpenGL state is not ours to check. */
inline bool haveDisplay()
{
#if VARDELLO_SANITIZE
    return false;
#else
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
#endif
}

/** A bare X server without a window manager knows none of the window-manager atoms until some
    client names them, and the framework only looks such atoms up: makes them exist first.
    The connection stays open for the whole run: a virtual server that loses its last client
    starts afresh and forgets its atoms. Does nothing without libX11 or a display. */
inline void makeWindowManagerAtoms()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using Open = void* (*) (const char*);
    using Intern = unsigned long (*) (void*, const char*, int);
    auto open = reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<Intern> (dlsym (x11, "XInternAtom"));
    if (open != nullptr && intern != nullptr)
        if (void* display = open (nullptr))
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_ABOVE",
                                      "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
                intern (display, name, 0);
        }
}
} // namespace vdtest
