/*
 * Checks where the meter needle ends up and what the feed publishes for each combination of power,
 * bypass and meter settings. It also checks that a loud signal drives the needle to 1.07 with a
 * rebound. The processor tests push audio through the fixture and then read the feed. The VuFeed
 * tests call block directly with a mode, an active flag, a gain change in dB, a mean absolute
 * level and a sample count. They check that the result does not depend on how the samples are
 * split into blocks, and that each mode reads only its own quantity.
 */
#include "ProcessorFixture.h"

namespace
{
    // Settles within a second and a half: the needle's damped spring has a 74 ms time constant.
    constexpr double settleSeconds = 1.5;
    // An RMS level of -18 dBFS given as a sine peak: the RMS amplitude times the square root of
    // two.
    const double minus18dBfsRmsPeak = 0.12589254117941673 * std::sqrt (2.0);

    using cardui::MeterMode;
    constexpr auto Off = MeterMode::Off;
    constexpr auto GainReduction = MeterMode::GainReduction;
    constexpr auto Output = MeterMode::Output;
}

TEST_F (ProcessorTest, NeedleSettlesWhereEachMeterStateSays)
{
    // Meter values 0.0, 0.5 and 1.0 select Off, GainReduction and Output, as the expected modes in
    // the rows show. blockSize and channels have defaults, so most rows leave them out.
    struct Row { float power; float bypass; float meter; double peak; float needle; cardui::MeterMode mode; bool active; float grDb; const char* what;
                 int blockSize = 512; int channels = 2; };
    const Row rows[] {
        { 1.0f, 1.0f, 0.5f, 0.5, (float) (1.0 / 1.4125), GainReduction, true, 0.0f, "bypassed, gain reduction reads 0 VU" },
        { 1.0f, 1.0f, 1.0f, minus18dBfsRmsPeak, 0.708f, Output, true, 0.0f, "bypassed, -18 dBFS sine in output mode" },
        { 1.0f, 1.0f, 1.0f, minus18dBfsRmsPeak, 0.708f, Output, true, 0.0f, "the same in blocks of 7", 7 },
        { 1.0f, 1.0f, 1.0f, minus18dBfsRmsPeak, 0.708f, Output, true, 0.0f, "the same in mono blocks of 5", 5, 1 },
        { 1.0f, 0.0f, 1.0f, minus18dBfsRmsPeak, 0.826f, Output, true, -100.0f, "default controls, output mode" },
        { 0.0f, 0.0f, 0.5f, 0.5, 0.0f, GainReduction, false, 0.0f, "power off" },
        { 1.0f, 0.0f, 0.0f, 0.5, 0.0f, Off, false, -100.0f, "meter off" },
    };

    for (const auto& row : rows)
    {
        prepare (48000.0, row.blockSize);
        set (ParameterIDs::power, row.power);
        set (ParameterIDs::bypass, row.bypass);
        set (ParameterIDs::meter, row.meter);
        // At 48 kHz, 1.5 s is 72000 samples. In 512-sample blocks that runs 141 blocks, and the
        // last block ends past the 1.5 s mark.
        runSine (settleSeconds, row.peak, row.blockSize, row.channels);

        const auto& feed = processor.getFeed();
        EXPECT_NEAR (feed.needle.load(), row.needle, 0.01f) << row.what;
        EXPECT_EQ (feed.mode.load(), row.mode) << row.what;
        EXPECT_EQ (feed.active.load(), row.active) << row.what;
        // A grDb of -100 marks rows whose gain change is not checked.
        if (row.grDb > -50.0f)
            EXPECT_EQ (feed.gainReductionDb.load(), row.grDb) << row.what;
    }
}

TEST_F (ProcessorTest, ALoudSignalPegsTheNeedleAtItsStopWithARebound)
{
    set (ParameterIDs::bypass, 1.0f);
    set (ParameterIDs::meter, 1.0f);
    auto& feed = processor.getFeed();
    float highest = 0.0f;
    bool reboundSeen = false;
    juce::AudioBuffer<float> buffer (2, 32);
    // 1500 blocks of 32 samples make 48000 samples, one second at the fixture's 48 kHz.
    for (int block = 0; block < 1500; ++block)
    {
        fillSine (buffer, 0.9);
        processor.processBlock (buffer, midi);
        highest = std::max (highest, feed.needle.load());
        // A rebound is any moment after the needle has reached the stop when its velocity points
        // back down.
        reboundSeen = reboundSeen || (highest >= 1.07f && feed.velocity < 0.0);
    }
    EXPECT_FLOAT_EQ (highest, 1.07f);
    EXPECT_TRUE (reboundSeen);
    EXPECT_LE (feed.position, 1.07);
}

TEST (VuFeed, IntegratesInSubstepsOfAtMostHalfAMillisecond)
{
    // One block of 0.1 s at the gain-reduction drive of 0 dB, against the same time cut into 200 tiny blocks
    // of exactly 0.5 ms: the same substeps, the same result.
    cardui::VuFeed whole, pieces;
    // 4800 samples in one call against 200 calls of 24 samples. EXPECT_DOUBLE_EQ still allows a
    // few ULPs between the two results.
    whole.block (GainReduction, true, 0.0, 0.0, 4800);
    for (int i = 0; i < 200; ++i)
        pieces.block (GainReduction, true, 0.0, 0.0, 24);
    EXPECT_DOUBLE_EQ (whole.position, pieces.position);
    EXPECT_DOUBLE_EQ (whole.velocity, pieces.velocity);
}

TEST (VuFeed, EachModeDrivesTheNeedleFromItsOwnReading)
{
    // A -6 dB gain change with an output whose sine reads 0 VU against -18 dBFS: each mode reads only
    // its own quantity, and the gain change is published whatever the mode.
    struct Row { MeterMode mode; double meanAbs; double needle; const char* what; };
    const Row rows[] {
        { Output, 0.12589254117941673 / 1.1107207345, 1.0 / 1.4125, "output at -18 dBFS reads 0 VU" },
        { Output, 0.0, 0.0, "silent output rests" },
        { GainReduction, 0.5, std::pow (10.0, -6.0 / 20.0) / 1.4125, "gain reduction ignores the output" },
        { Off, 0.5, 0.0, "off: no drive" },
    };
    for (const auto& row : rows)
    {
        cardui::VuFeed feed;
        for (int i = 0; i < 100; ++i)
            feed.block (row.mode, true, -6.0, row.meanAbs, 480);
        EXPECT_NEAR (feed.needle.load(), row.needle, 1.0e-3) << row.what;
        EXPECT_EQ (feed.gainReductionDb.load(), -6.0f) << row.what;
        EXPECT_EQ (feed.active.load(), row.mode != Off) << row.what;
    }
}
