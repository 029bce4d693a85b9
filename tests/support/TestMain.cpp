#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One JUCE runtime (message manager, fonts, desktop) for the whole run: GUI tests render components
// headless, processor tests need the message thread for parameter attachments. The few that need a
// window for the keyboard's focus open one on the test display.
int main (int argc, char** argv)
{
    testsupport::tolerateXErrors();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
