#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
    // A host keeps going when the X server refuses a request: on a bare Xvfb without a window manager
    // some window properties name atoms that do not exist. The framework installs such a handler only
    // in applications of its own, and Xlib's default one ends the process, so set one up as a DAW does.
    void tolerateXErrors()
    {
        using Handler = int (*) (void*, void*);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto setHandler = (Handler (*) (Handler)) dlsym (x11, "XSetErrorHandler"))
                setHandler ([] (void*, void*) { return 0; });
    }
}

int main (int argc, char** argv)
{
    // The LV2 host always scans ~/.lv2, and lilv keeps the first copy of a plug-in it meets: an Orvane
    // installed there by the run command would shadow the bundle under test. An empty home of our own
    // leaves only the built bundles and the system's plug-ins to find.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("orvane-host-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    tolerateXErrors();
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
