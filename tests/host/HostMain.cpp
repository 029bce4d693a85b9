#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if ! defined(_WIN32)
    #include <cstdlib>
    #include <filesystem>
#endif

int main (int argc, char** argv)
{
   #if ! defined(_WIN32)
    // The framework's LV2 host also loads every bundle under ~/.lv2. A copy of the plug-in installed
    // there (scripts/run.sh puts one) has the same URI and would shadow the build under test, so the
    // tests run with a home of their own.
    char home[] = "/tmp/orvane-host-tests-XXXXXX";
    const bool ownHome = mkdtemp (home) != nullptr;
    if (ownHome)
        setenv ("HOME", home, 1);
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

   #if ! defined(_WIN32)
    if (ownHome)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
   #endif
    return result;
}
