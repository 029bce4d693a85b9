/*
 * Checks that a ParameterLink hands parameter changes to its callback in the parameter's own
 * units, and that it forwards edits to the host. A change made on the audio thread only raises a
 * flag, and the callback runs later when deliverPendingChange is called. A change made on the
 * test's own thread calls back at once. Writes that leave the value unchanged send the host
 * nothing.
 */
#include "KitTestSupport.h"
#include "cardui/ParameterLink.h"
#include "support/RealtimeGuard.h"

#include <thread>

namespace
{
    struct ParameterLinkTest : ::testing::Test
    {
        kittest::KitTestProcessor processor;
        std::vector<float> heard;
        juce::RangedAudioParameter& level = processor.parameter ("level");
    };
}

// Hosts automate from their audio thread: hearing a change there must not allocate or post a message.
// (The framework's parameter takes its own listener lock around every notification; the link adds none.)
TEST_F (ParameterLinkTest, AChangeFromTheAudioThreadOnlyRaisesAFlagForTheMessageThread)
{
    cardui::ParameterLink link (level, [this] (float v) { heard.push_back (v); });

    // -1 marks that the audio thread never stored a count.
    long allocations = -1;
    std::thread audio ([&]
    {
        // The guard counts any allocation made on this thread until it goes out of scope.
        ScopedRealtimeGuard guard;
        level.setValueNotifyingHost (0.75f);
        allocations = guard.allocations();
    });
    audio.join();

    // The allocation count means something only where the guard can be installed on this platform.
    if (ScopedRealtimeGuard::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }
    EXPECT_TRUE (heard.empty()) << "called back on the audio thread";

    link.deliverPendingChange();
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_FLOAT_EQ (heard[0], 12.0f);   // -24..24 at 0.75

    // The first delivery cleared the flag, so this call has nothing to report.
    link.deliverPendingChange();
    EXPECT_EQ (heard.size(), 1u) << "a change is delivered once";
}

TEST_F (ParameterLinkTest, AChangeOnTheMessageThreadCallsBackAtOnce)
{
    cardui::ParameterLink link (level, [this] (float v) { heard.push_back (v); });
    // The initial update reports the current value, 0.0 at the default normalised 0.5, before any
    // change is made.
    link.sendInitialUpdate();
    level.setValueNotifyingHost (0.25f);
    EXPECT_EQ (heard, (std::vector<float> { 0.0f, -12.0f }));
}

TEST_F (ParameterLinkTest, GesturesReachTheHostAndAnUnchangedValueSendsNothing)
{
    kittest::HostSpy host (processor);
    // With no callback the link still sends gestures and values to the host.
    cardui::ParameterLink link (level, {});

    link.setValueAsCompleteGesture (6.0f);
    EXPECT_EQ (host.gestures, kittest::beginEnd());
    EXPECT_EQ (host.changes, 1);
    // Maps the normalised value back to units to show that 6.0 was stored exactly.
    EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), 6.0f);

    host.clear();
    link.setValueAsCompleteGesture (6.0f);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (host.changes, 0);

    link.beginGesture();
    link.setValueAsPartOfGesture (-3.0f);
    // The repeated -3.0 changes nothing, so the whole gesture reports one change.
    link.setValueAsPartOfGesture (-3.0f);
    link.endGesture();
    EXPECT_EQ (host.gestures, kittest::beginEnd());
    EXPECT_EQ (host.changes, 1);
}
