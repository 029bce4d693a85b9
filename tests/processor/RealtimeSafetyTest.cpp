/*
 * Checks that processBlock makes no heap allocation and takes no lock, as counted by a
 * ScopedRealtimeGuard opened around each single call. The first test covers several switch and
 * level states at block sizes from 1 to 4096 samples. The second covers the key bus in three main
 * and key layouts. Each case sets parameters, resizes and fills the buffer before the guard opens,
 * so the counts cover processBlock alone. The last test checks that the guard does register a
 * known allocation and lock, which is what gives the zero counts in the others their meaning.
 */
#include "ProcessorFixture.h"
#include <mutex>
#include "support/RealtimeGuard.h"

// The audio thread must never allocate or lock: a host's real-time thread would glitch.
TEST_F (ProcessorTest, ProcessBlockNeitherAllocatesNorLocksInAnyState)
{
    // When the guard cannot count in this build, the test is reported as skipped rather than
    // passing on counts that prove nothing.
    if (! ScopedRealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built in this configuration";

    // Normalised values, one row per state: the fourth row has power at 0 and the fifth has bypass
    // at 1, so the off and bypassed paths are covered as well as the processing ones.
    struct State { float power; float bypass; float compLimit; float meter; float emphasis; };
    const State states[] {
        { 1.0f, 0.0f, 0.0f, 0.5f, 1.0f }, { 1.0f, 0.0f, 1.0f, 1.0f, 0.3f }, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0.5f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f, 0.7f },
    };
    // Tiny and odd sizes as well as the full 4096 the buffer was made for.
    const int blockSizes[] { 1, 2, 7, 64, 512, 4096 };

    // Allocated once at the largest size, outside any guard.
    juce::AudioBuffer<float> buffer (2, 4096);
    for (const auto& s : states)
    {
        set (ParameterIDs::power, s.power);
        set (ParameterIDs::bypass, s.bypass);
        set (ParameterIDs::compLimit, s.compLimit);
        set (ParameterIDs::meter, s.meter);
        set (ParameterIDs::peakReduction, 0.8f);
        for (int size : blockSizes)
        {
            // avoidReallocating is true and no size exceeds the 4096 already allocated, so this
            // resize reuses the storage, including the drop from 4096 back to 1 when the next
            // state starts.
            buffer.setSize (2, size, false, false, true);
            fillSine (buffer, 0.8);
            // The emphasis changes with the block size: 7 % 5 = 2 gives half of s.emphasis, 64 % 5
            // = 4 the full value and 4096 % 5 = 1 a quarter, so the control moves between calls.
            set (ParameterIDs::hfEmphasis, s.emphasis * (float) (size % 5) / 4.0f);   // moving control

            ScopedRealtimeGuard guard;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (guard.allocations(), 0) << "block " << size << ", power " << s.power << ", bypass " << s.bypass;
            EXPECT_EQ (guard.locks(), 0) << "block " << size;
        }
    }
}

// The same with the key bus on: heard (External) and passed over (Internal), with every detector option
// away from its default, and with the chain's other channel counts.
TEST_F (ProcessorTest, ProcessBlockWithTheKeyNeitherAllocatesNorLocks)
{
    if (! ScopedRealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built in this configuration";

    using Set = juce::AudioChannelSet;
    struct Layout { Set main; Set key; };
    const Layout layouts[] { { Set::stereo(), Set::stereo() }, { Set::stereo(), Set::mono() }, { Set::mono(), Set::stereo() } };
    const float keyChoices[] { 1.0f, 0.0f };

    for (const auto& layout : layouts)
    {
        // The processor is released before the layout changes and prepared again for blocks up to
        // 4096, so whatever the new layout needs is set up here, outside the guard.
        processor.releaseResources();
        ASSERT_TRUE (processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (layout.main, layout.key)));
        prepare (48000.0, 4096);
        // Main and key channels share one buffer: a mono main with a stereo key gives 1 + 2 = 3
        // channels.
        const int channels = layout.main.size() + layout.key.size();
        juce::AudioBuffer<float> buffer (channels, 4096);

        for (float keyChoice : keyChoices)
        {
            // Key and keyListen take the same value, so each pass switches both together.
            set (ParameterIDs::key, keyChoice);
            set (ParameterIDs::detectorHighPass, 0.6f);
            set (ParameterIDs::stereoLink, 1.0f);
            set (ParameterIDs::keyListen, keyChoice);
            set (ParameterIDs::peakReduction, 0.8f);
            for (int size : { 1, 7, 512, 4096 })
            {
                buffer.setSize (channels, size, false, false, true);
                fillSine (buffer, 0.8);

                // Built before the guard opens, because building a juce::String allocates and
                // would be counted.
                const auto where = layout.main.getDescription() + " with a " + layout.key.getDescription() + " key, Key "
                                   + juce::String (keyChoice) + ", block " + juce::String (size);
                ScopedRealtimeGuard guard;
                processor.processBlock (buffer, midi);
                EXPECT_EQ (guard.allocations(), 0) << where;
                EXPECT_EQ (guard.locks(), 0) << where;
            }
        }
    }
}

TEST (RealtimeGuard, SeesAnAllocationAndALock)
{
    if (! ScopedRealtimeGuard::isAvailable())
        GTEST_SKIP();
    ScopedRealtimeGuard guard;
    // A vector of 100 ints behind make_unique needs at least two allocations, the vector object
    // and its storage, hence EXPECT_GE with 2.
    auto p = std::make_unique<std::vector<int>> (100);
    std::mutex m;
    { std::lock_guard<std::mutex> lock (m); }
    EXPECT_GE (guard.allocations(), 2);
    EXPECT_EQ (guard.locks(), 1);
}
