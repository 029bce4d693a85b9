#pragma once

#include <dlfcn.h>

namespace testsupport
{

// Keeps a test going when the X server refuses a request: on a bare Xvfb without a window manager some
// window properties name atoms that do not exist. The framework installs such a handler only in
// applications of its own, and Xlib's default one ends the process, so set one up as a host does.
inline void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = (Handler (*) (Handler)) dlsym (x11, "XSetErrorHandler"))
            setHandler ([] (void*, void*) { return 0; });
}

} // namespace testsupport
