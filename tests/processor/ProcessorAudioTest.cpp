/*
 * Runs audio through the processor and checks the output. Power off and bypass must pass noise
 * through unchanged, and loud sines must be levelled by more than 6 dB in stereo and in mono. An
 * empty block must leave the needle's motion alone while the mode and active flags are rewritten.
 * NaN or infinite samples must neither reach the needle nor stop the levelling from recovering by
 * the next block. Noise comes from a seeded generator, so every run sees the same samples.
 */
#include "ProcessorFixture.h"

#include <limits>

namespace
{
    juce::AudioBuffer<float> noiseBlock (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    // Compares sample by sample with exact equality, and assumes b has at least as many channels
    // and samples as a.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }
}

TEST_F (ProcessorTest, PowerOffAndBypassPassTheInputBitForBit)
{
    struct Row { float power; float bypass; const char* what; };
    const Row rows[] { { 0.0f, 0.0f, "power off" }, { 1.0f, 1.0f, "bypass on" }, { 0.0f, 1.0f, "both" } };
    for (const auto& row : rows)
    {
        set (ParameterIDs::power, row.power);
        set (ParameterIDs::bypass, row.bypass);
        // Peak reduction at its top would change the audio if any levelling happened, so unchanged
        // output shows the signal was passed through.
        set (ParameterIDs::peakReduction, 1.0f);
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = noiseBlock (2, 512, block);
            // A copy taken before processing, because processBlock writes into the buffer in
            // place.
            const auto input = buffer;
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (identical (buffer, input)) << row.what << ", block " << block;
        }
    }
}

TEST_F (ProcessorTest, LevelsLoudAudioWhenPoweredAndNotBypassed)
{
    set (ParameterIDs::peakReduction, 0.8f);
    runSine (1.0, 0.9);
    EXPECT_LT (processor.getFeed().gainReductionDb.load(), -6.0f);
}

TEST_F (ProcessorTest, MonoLayoutLevelsTheOneChannel)
{
    processor.releaseResources();
    // The layout is changed only after releaseResources. prepare then runs again so the processor
    // is set up for the mono bus at 256 samples.
    ASSERT_TRUE (processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (juce::AudioChannelSet::mono())));
    prepare (48000.0, 256);

    set (ParameterIDs::peakReduction, 0.8f);
    runSine (1.0, 0.9, 256, 1);
    EXPECT_LT (processor.getFeed().gainReductionDb.load(), -6.0f);
}

TEST_F (ProcessorTest, AnEmptyBlockMovesNothingButRepublishesTheFeed)
{
    runSine (0.2, 0.5);
    auto& feed = processor.getFeed();
    const double position = feed.position, velocity = feed.velocity;
    // Writing Output and false by hand lets the checks below show that the block republished the
    // mode and active flag from the parameters: Gain Reduction, powered.
    feed.mode.store (cardui::MeterMode::Output);
    feed.active.store (false);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    EXPECT_EQ (feed.position, position);
    EXPECT_EQ (feed.velocity, velocity);
    EXPECT_EQ (feed.mode.load(), cardui::MeterMode::GainReduction);
    EXPECT_TRUE (feed.active.load());
    EXPECT_EQ (feed.needle.load(), (float) position);
}

TEST_F (ProcessorTest, NonFiniteInputNeverReachesTheMeterAndLevelingResumesWithinABlock)
{
    set (ParameterIDs::peakReduction, 0.8f);
    for (int meter : { 1, 2 })
    {
        // Meter choices 1 and 2 become 0.5 and 1.0, which select Gain Reduction and Output.
        set (ParameterIDs::meter, meter / 2.0f);
        for (float poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            runSine (0.5, 0.9);
            const float levelledGain = processor.getFeed().gainReductionDb.load();

            juce::AudioBuffer<float> bad (2, 512);
            fillSine (bad, 0.9);
            bad.setSample (0, 100, poison);
            // Negating the poison value puts the opposite sign on the second channel, so infinity
            // is tested with both signs; a NaN stays NaN.
            bad.setSample (1, 300, -poison);
            processor.processBlock (bad, midi);
            EXPECT_TRUE (std::isfinite (processor.getFeed().needle.load())) << "meter " << meter;

            juce::AudioBuffer<float> next (2, 512);
            fillSine (next, 0.9);
            processor.processBlock (next, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (next.getSample (ch, i))) << "meter " << meter << " sample " << i;
            // One clean block later, the gain change must be within 1 dB of what it was before the
            // bad block.
            EXPECT_NEAR (processor.getFeed().gainReductionDb.load(), levelledGain, 1.0f) << "meter " << meter;
            EXPECT_TRUE (std::isfinite (processor.getFeed().needle.load()));
        }
    }
}

TEST_F (ProcessorTest, NonFiniteInputWhileBypassedCannotStickTheOutputMeter)
{
    set (ParameterIDs::bypass, 1.0f);
    set (ParameterIDs::meter, 1.0f);
    juce::AudioBuffer<float> bad (2, 512);
    bad.clear();
    bad.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (bad, midi);
    EXPECT_TRUE (std::isfinite (processor.getFeed().needle.load()));
    runSine (1.0, 0.1);
    EXPECT_TRUE (std::isfinite (processor.getFeed().needle.load()));
    // A sine with a 0.1 peak must still lift the needle above 0.1 after the NaN, so the meter is
    // not left stuck at zero.
    EXPECT_GT (processor.getFeed().needle.load(), 0.1f);
}
