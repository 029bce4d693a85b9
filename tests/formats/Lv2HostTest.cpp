#include "formats/Lv2TestHost.h"

#include "processor/lv2/Lv2Variants.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// The bundle driven as LV2 hosts drive it, through lilv and its port buffers, against the processor
// running in this process: what a host hears must be what every other format plays, to the bit.
namespace
{
using namespace lv2test;

// A host writing one port; `normalised` is the parameter value that port value stands for.
struct PortWrite
{
    const char* symbol;
    float portValue;
    float normalised;
};

// Each parameter through a few values in the card's numbers, choices and toggles by index, and
// values a careless host might send: beyond the range, between two choices.
const PortWrite portWrites[] {
    {"peakReduction", 7.5f, 0.75f},
    {"gain", 6.5f, 6.5f / 10.0f},
    {"compLimit", 1.0f, 1.0f},    // Limit
    {"meter", 2.0f, 1.0f},        // Output
    {"hfEmphasis", 25.0f, 0.75f}, // the card's 25 is three quarters of the way to none
    {"mix", 50.0f, 0.5f},
    {"peakReduction", 10.0f, 1.0f},
    {"power", 0.0f, 0.0f},
    {"power", 1.0f, 1.0f},
    {"bypass", 1.0f, 1.0f},
    {"bypass", 0.0f, 0.0f},
    {"meter", 0.0f, 0.0f}, // Off
    {"compLimit", 0.0f, 0.0f},
    {"hfEmphasis", 100.0f, 0.0f},
    {"hfEmphasis", 0.0f, 1.0f},
    {"mix", 0.0f, 0.0f},
    {"mix", 100.0f, 1.0f},
    {"peakReduction", 12.0f, 1.0f}, // beyond the range: its end
    {"gain", 3.3f, 3.3f / 10.0f},
    {"meter", 1.4f, 0.5f}, // between choices: the nearest, Gain Reduction
    {"compLimit", 0.7f, 1.0f},
    {"peakReduction", 0.0f, 0.0f},
    {"gain", std::numeric_limits<float>::quiet_NaN(), 3.3f / 10.0f}, // no number: the value stays
    {"detectorHighPass", 3.0f, 0.6f}, // 120 Hz
    {"stereoLink", 1.0f, 1.0f},       // Dual Mono
    {"key", 1.0f, 1.0f},              // External, with no key routed to it
    {"keyListen", 1.0f, 1.0f},
    {"detectorHighPass", 5.6f, 1.0f}, // beyond the last choice: the last
    {"keyListen", 0.0f, 0.0f},
    {"stereoLink", 0.0f, 0.0f},
    {"key", 0.0f, 0.0f},
    {"detectorHighPass", 0.0f, 0.0f},
};

// Runs as hosts cut them: a single frame, an odd count, typical blocks, and one longer than any
// block bound, which the entry must process in parts.
const int runLengths[] {1, 7, 512, 4096, 10000};
constexpr int longestRun = 10000;

struct HostCase
{
    Offer offer;
    int maxBlock; // what the entry prepares for: the host's bound, or its own default without one
    Wiring wiring = Wiring::separate;
};

const HostCase hostCases[] {{Offer::uridMapAndBlockBound, 512},
                            {Offer::uridMap, 4096},
                            {Offer::nothing, 4096},
                            {Offer::uridMapAndBlockBound, 512, Wiring::inPlace}};

std::string describe (const lv2entry::Variant& variant, const HostCase& hostCase)
{
    return std::string (variant.name) + ", " + lv2test::describe (hostCase.offer) +
           (hostCase.wiring == Wiring::inPlace ? ", in place" : "");
}

float outputLevelDb (const HostedInstance& host, int numFrames)
{
    float peak = 0.0f;
    for (int ch = 0; ch < host.numChannels(); ++ch)
        for (int i = 0; i < numFrames; ++i)
            peak = std::max (peak, std::abs (host.output (ch)[i]));
    return peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f;
}

// The largest step from one frame to the next of the first channel, from `from` to `to`.
float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));
    return largest;
}
} // namespace

class Lv2Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = std::make_unique<BundleWorld>(); }
    static void TearDownTestSuite() { world.reset(); }

    static inline std::unique_ptr<BundleWorld> world;
};

TEST_F (Lv2Host, PlaysWhatTheProcessorPlaysBitForBitForEveryPortBlockSizeAndHost)
{
    for (const auto& variant : lv2entry::variants)
        for (const auto& hostCase : hostCases)
        {
            const auto where = describe (variant, hostCase);
            HostedInstance host (*world, variant.uri, hostCase.offer, hostCase.maxBlock, 16384, hostCase.wiring);
            ASSERT_TRUE (host.isValid()) << where;
            InProcessReference reference (variant.numChannels, hostCase.maxBlock);
            // A key left unconnected is no key: the side-chain variant then plays as the stereo one,
            // whatever Key is set to.
            for (int ch = 0; ch < host.numKeyChannels(); ++ch)
                host.connectKey (ch, false);

            const auto signal = programme (variant.numChannels, 2 * longestRun);
            int position = 0;

            for (const auto& write : portWrites)
            {
                host.control (write.symbol) = write.portValue;
                reference.set (write.symbol, write.normalised);

                for (int length : runLengths)
                {
                    position = (position + length > signal.getNumSamples()) ? 0 : position;
                    host.run (signal, position, length);
                    reference.process (signal, position, length);
                    position += length;

                    for (int ch = 0; ch < variant.numChannels; ++ch)
                    {
                        const int diff = firstDifference (host.output (ch), reference.output (ch), length);
                        ASSERT_EQ (diff, -1)
                            << where << ": " << write.symbol << " = " << write.portValue << ", run of " << length
                            << ", channel " << ch << ", frame " << diff << ": " << host.output (ch)[std::max (diff, 0)]
                            << " instead of " << reference.output (ch)[std::max (diff, 0)];
                    }

                    // The meters read what the processor measured, and nothing is late.
                    EXPECT_EQ (host.control ("gainReduction"), -reference.processor.getFeed().gainReductionDb.load())
                        << where << ": " << write.symbol << " = " << write.portValue << ", run of " << length;
                    EXPECT_NEAR (host.control ("outputLevel"), outputLevelDb (host, length), 1.0e-4f) << where;
                    EXPECT_EQ (host.control ("latency"), 0.0f) << where;
                }
            }
        }
}

TEST_F (Lv2Host, MetersShowReductionOnlyWhileLevelingAndTheirFloorOnSilence)
{
    struct Row
    {
        const char* what;
        float power, bypass, enabled;
        bool reducing;
    };
    const Row rows[] {
        {"leveling", 1.0f, 0.0f, 1.0f, true},
        {"power off", 0.0f, 0.0f, 1.0f, false},
        {"master bypass", 1.0f, 1.0f, 1.0f, false},
        {"host bypass settled", 1.0f, 0.0f, 0.0f, false},
    };

    const auto loud = steadySine (2, 48000, 0.9f, 440.0);
    for (const auto& row : rows)
    {
        HostedInstance host (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
        ASSERT_TRUE (host.isValid());
        host.control ("peakReduction") = 9.0f;
        host.control ("power") = row.power;
        host.control ("bypass") = row.bypass;
        host.control ("enabled") = row.enabled;

        for (int start = 0; start + 512 <= loud.getNumSamples(); start += 512)
            host.run (loud, start, 512);

        if (row.reducing)
            EXPECT_GT (host.control ("gainReduction"), 1.0f) << row.what;
        else
            EXPECT_EQ (host.control ("gainReduction"), 0.0f) << row.what;
        EXPECT_NEAR (host.control ("outputLevel"), outputLevelDb (host, 512), 1.0e-4f) << row.what;
        EXPECT_GT (host.control ("outputLevel"), -60.0f) << row.what << ": the floor on a loud sine";
        EXPECT_EQ (host.control ("latency"), 0.0f) << row.what;

        juce::AudioBuffer<float> zeros (2, 512);
        zeros.clear();
        for (int i = 0; i < 200; ++i)
            host.run (zeros, 0, 512);
        EXPECT_EQ (host.control ("outputLevel"), -90.0f) << row.what << ": silence reads the floor";
    }
}

// The host's bypass (the enabled port) crossfades over about 10 ms, 480 frames at 48 kHz: on a steady
// sine no frame steps more than a tenth further than the signals themselves do (a cut, or a fade of a
// few frames, steps by their difference), and once faded the output is the
// input exactly. A host-bypassed instance rests its chain, and picks up where it left off.
TEST_F (Lv2Host, HostBypassFadesToTheDryInputAndBackWithoutAJump)
{
    constexpr int block = 32, fadeFrames = 480, stretch = 2 * fadeFrames;
    const auto sine = steadySine (2, 4800 + 2 * stretch, 0.5f, 440.0);

    HostedInstance host (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    ASSERT_TRUE (host.isValid());
    InProcessReference reference (2, 512);
    host.control ("peakReduction") = 8.0f;
    host.control ("gain") = 2.0f;
    reference.set ("peakReduction", 0.8f);
    reference.set ("gain", 0.2f);

    std::vector<float> out, processed, dry;
    const auto runBlocks = [&] (int start, int numFrames, bool referenceRuns)
    {
        for (int offset = start; offset < start + numFrames; offset += block)
        {
            host.run (sine, offset, block);
            if (referenceRuns)
                reference.process (sine, offset, block);
            for (int i = 0; i < block; ++i)
            {
                out.push_back (host.output (0)[i]);
                processed.push_back (referenceRuns ? reference.output (0)[i] : sine.getSample (0, offset + i));
                dry.push_back (sine.getSample (0, offset + i));
            }
        }
    };

    runBlocks (0, 4800, true);
    ASSERT_EQ (firstDifference (out.data(), processed.data(), 4800), -1);
    const float naturalStep = std::max (largestStep (out, 4000, 4800), largestStep (dry, 4000, 4800));
    float furthestApart = 0.0f;
    for (size_t i = 4000; i < 4800; ++i)
        furthestApart = std::max (furthestApart, std::abs (processed[i] - dry[i]));
    ASSERT_GT (furthestApart, 4.0f * naturalStep) << "a cut between these two signals would not show";

    // Off: the chain runs while it is still heard, then rests.
    host.control ("enabled") = 0.0f;
    runBlocks (4800, fadeFrames, true);
    runBlocks (4800 + fadeFrames, stretch - fadeFrames, false);

    EXPECT_LE (largestStep (out, 4790, 4800 + stretch), 1.1f * naturalStep) << "the switch to bypass jumps";
    EXPECT_NE (out[4800], dry[4800]) << "bypass cuts instead of fading";
    EXPECT_EQ (firstDifference (out.data() + 4800 + fadeFrames, dry.data() + 4800 + fadeFrames, stretch - fadeFrames),
               -1)
        << "not the dry input once faded";
    EXPECT_EQ (host.control ("gainReduction"), 0.0f);

    // On again: back to the processed signal over the same time, from where the chain rested.
    const int back = 4800 + stretch;
    host.control ("enabled") = 1.0f;
    runBlocks (back, stretch, true);

    EXPECT_LE (largestStep (out, (size_t) back - 10, (size_t) back + stretch), 1.1f * naturalStep)
        << "the switch back jumps";
    EXPECT_EQ (
        firstDifference (out.data() + back + fadeFrames, processed.data() + back + fadeFrames, stretch - fadeFrames),
        -1)
        << "not the processed signal once faded back";

    // Both fades are straight lines over the 480 frames, to within a frame or two.
    for (const auto& [start, rising] : {std::pair {4800, false}, std::pair {back, true}})
        for (int n = 0; n < fadeFrames; ++n)
        {
            const size_t i = (size_t) (start + n);
            if (std::abs (processed[i] - dry[i]) < 0.05f)
                continue; // too close together to read the mix from
            const float wet = (out[i] - dry[i]) / (processed[i] - dry[i]);
            const float expected = rising ? (float) n / fadeFrames : 1.0f - (float) n / fadeFrames;
            EXPECT_NEAR (wet, expected, 0.01f) << (rising ? "fading in" : "fading out") << ", frame " << n;
        }
}

// The card's Master Bypass (a port) and the host's bypass (the enabled port) are two switches: the
// host's never moves the card's, and the card's stays on through the host's going off and on.
TEST_F (Lv2Host, HostBypassAndMasterBypassLeaveEachOtherAlone)
{
    const auto signal = programme (2, 48000);
    HostedInstance host (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    ASSERT_TRUE (host.isValid());
    host.control ("peakReduction") = 8.0f;

    int position = 0;
    const auto runFor = [&] (int numFrames)
    {
        bool dryThroughout = true;
        for (int end = position + numFrames; position < end; position += 256)
        {
            host.run (signal, position, 256);
            dryThroughout = dryThroughout &&
                            firstDifference (host.output (0), signal.getReadPointer (0, position), 256) == -1 &&
                            firstDifference (host.output (1), signal.getReadPointer (1, position), 256) == -1;
        }
        return dryThroughout;
    };
    const auto savedBypass = [&] { return parameterValuesOf (host.savedProcessorState())["bypass"]; };

    host.control ("bypass") = 1.0f;
    EXPECT_TRUE (runFor (2048)) << "Master Bypass passes the input as it is";
    host.control ("enabled") = 0.0f;
    EXPECT_TRUE (runFor (2048));
    host.control ("enabled") = 1.0f;
    EXPECT_TRUE (runFor (2048)) << "the host's bypass going off turned Master Bypass off";
    EXPECT_EQ (host.control ("bypass"), 1.0f);
    EXPECT_EQ (savedBypass(), 1.0f);

    host.control ("bypass") = 0.0f;
    EXPECT_FALSE (runFor (2048));
    host.control ("enabled") = 0.0f;
    runFor (2048);
    EXPECT_TRUE (runFor (2048)) << "the host's bypass settles on the input";
    EXPECT_EQ (savedBypass(), 0.0f) << "the host's bypass turned Master Bypass on";
    host.control ("enabled") = 1.0f;
    runFor (2048);
    EXPECT_FALSE (runFor (2048)) << "processing again once the host's bypass is off";
}

// run() is the host's real-time call: nothing in it may allocate or lock, from the first run on,
// whatever the ports, run lengths and bypasses do.
// The side-chain variant: a loud key levels a quiet main input while Key is External and a key input is
// connected (one connected input keys both channels); with Key Internal, or nothing connected to the
// key, the detector hears the quiet main input and leaves it alone.
TEST_F (Lv2Host, ALoudKeyLevelsAQuietMainInputOnlyWhenExternalAndConnected)
{
    struct Row
    {
        const char* what;
        float key;
        bool connected[2];
        bool levels;
    };
    const Row rows[] {
        {"External, both key inputs connected", 1.0f, {true, true}, true},
        {"External, only the first key input connected", 1.0f, {true, false}, true},
        {"External, only the second key input connected", 1.0f, {false, true}, true},
        {"Internal, both key inputs connected", 0.0f, {true, true}, false},
        {"External, no key input connected", 1.0f, {false, false}, false},
    };

    const auto& sidechain = lv2entry::variants[2];
    ASSERT_EQ (sidechain.numKeyChannels, 2);
    const auto quiet = steadySine (2, 48000, 0.003f, 440.0);
    const auto loud = steadySine (1, 512, 0.9f, 375.0); // a whole number of periods per run

    for (const auto& row : rows)
    {
        HostedInstance host (*world, sidechain.uri, Offer::uridMapAndBlockBound);
        ASSERT_TRUE (host.isValid()) << row.what;
        ASSERT_EQ (host.numKeyChannels(), 2);
        host.control ("peakReduction") = 9.0f;
        host.control ("key") = row.key;
        for (int ch = 0; ch < 2; ++ch)
        {
            std::memcpy (host.key (ch), loud.getReadPointer (0), sizeof (float) * 512);
            host.connectKey (ch, row.connected[ch]);
        }

        for (int start = 0; start + 512 <= quiet.getNumSamples(); start += 512)
            host.run (quiet, start, 512);

        if (row.levels)
            EXPECT_GT (host.control ("gainReduction"), 3.0f) << row.what;
        else
            EXPECT_LT (host.control ("gainReduction"), 0.5f) << row.what;
    }
}

TEST_F (Lv2Host, RunNeitherAllocatesNorLocks)
{
    if (!ScopedRealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built in this configuration";

    for (const auto& variant : lv2entry::variants)
        for (const auto& hostCase : hostCases)
        {
            const auto where = describe (variant, hostCase);
            std::unique_ptr<HostedInstance> host;
            {
                // Proves the guard sees what the plug-in's own binary allocates.
                ScopedRealtimeGuard instantiation;
                host = std::make_unique<HostedInstance> (*world, variant.uri, hostCase.offer, hostCase.maxBlock, 16384,
                                                         hostCase.wiring);
                ASSERT_GT (instantiation.allocations(), 0) << where;
            }
            ASSERT_TRUE (host->isValid()) << where;

            const auto signal = programme (variant.numChannels, longestRun);
            const auto guardedRun = [&] (int length, const char* what)
            {
                ScopedRealtimeGuard guard;
                lilv_instance_run (host->get(), (uint32_t) length);
                EXPECT_EQ (guard.allocations(), 0) << where << ": " << what << ", run of " << length;
                EXPECT_EQ (guard.locks(), 0) << where << ": " << what << ", run of " << length;
            };

            std::memcpy (host->input (0), signal.getReadPointer (0), sizeof (float) * longestRun);
            if (variant.numChannels == 2)
                std::memcpy (host->input (1), signal.getReadPointer (1), sizeof (float) * longestRun);
            guardedRun (512, "first run");

            int turn = 0;
            for (const auto& write : portWrites)
            {
                host->control (write.symbol) = write.portValue;
                host->control ("enabled") = (++turn % 4 == 0) ? 0.0f : 1.0f;
                host->control ("freeWheeling") = (turn % 7 == 0) ? 1.0f : 0.0f;
                for (int length : runLengths)
                    guardedRun (length, write.symbol);
            }

            // A host that unplugs the key between runs.
            for (int ch = 0; ch < host->numKeyChannels(); ++ch)
            {
                host->connectKey (ch, false);
                for (int length : runLengths)
                    guardedRun (length, "a key input unconnected");
            }

            // The first run after a session was loaded takes the restored values, not the ports'.
            if (hostCase.offer != Offer::nothing)
            {
                auto* state = host->saveState();
                host->restoreState (state);
                lilv_state_free (state);
                guardedRun (512, "first run after a restore");
            }
        }
}

// Deactivating and activating again is a host's way of starting over (a transport jump, a changed
// sample position): the instance then plays as a fresh one does, and starts where the enabled port
// stands, with no fade.
TEST_F (Lv2Host, ActivatingAgainStartsAfreshWhereTheEnabledPortStands)
{
    const auto signal = programme (2, 48000);
    const auto runBoth = [&] (HostedInstance& a, HostedInstance& b, int start, int numFrames)
    {
        a.run (signal, start, numFrames);
        b.run (signal, start, numFrames);
        return firstDifference (a.output (0), b.output (0), numFrames) == -1 &&
               firstDifference (a.output (1), b.output (1), numFrames) == -1;
    };

    HostedInstance reused (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    reused.control ("peakReduction") = 9.0f;
    for (int start = 0; start < 24000; start += 512)
        reused.run (signal, start, 512);

    lilv_instance_deactivate (reused.get());
    lilv_instance_activate (reused.get());
    HostedInstance fresh (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    fresh.control ("peakReduction") = 9.0f;
    for (int start = 0; start < 24000; start += 512)
        ASSERT_TRUE (runBoth (reused, fresh, start, 512))
            << "frame " << start << ": the chain remembers the run before";

    lilv_instance_deactivate (reused.get());
    reused.control ("enabled") = 0.0f;
    lilv_instance_activate (reused.get());
    reused.run (signal, 0, 512);
    EXPECT_EQ (firstDifference (reused.output (0), signal.getReadPointer (0), 512), -1)
        << "starting bypassed fades in the bypass";
    EXPECT_EQ (firstDifference (reused.output (1), signal.getReadPointer (1), 512), -1);
}
