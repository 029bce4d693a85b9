#include "formats/Lv2TestHost.h"

#include "processor/lv2/Lv2Variants.h"

#include <gtest/gtest.h>

// Sessions through lilv's state API, as hosts save and load them: port values and the plug-in's own
// state record, into fresh instances, and a session from the first release.
namespace
{
using namespace lv2test;

struct PortValue
{
    const char* symbol;
    float value;
};

// Every parameter away from its default.
const PortValue settings[] {{"peakReduction", 6.2f}, {"gain", 5.5f}, {"compLimit", 1.0f}, {"meter", 2.0f},
                            {"hfEmphasis", 75.0f},   {"mix", 80.0f}, {"power", 1.0f},     {"bypass", 0.0f},
                            {"detectorHighPass", 4.0f}, {"stereoLink", 1.0f}, {"key", 1.0f}, {"keyListen", 1.0f}};

// Runs both instances on the same programme and returns the first run where they differ, or -1.
int firstDifferentRun (HostedInstance& a, HostedInstance& b, const juce::AudioBuffer<float>& signal, int runs)
{
    for (int run = 0; run < runs; ++run)
    {
        const int start = (run * 4096) % (signal.getNumSamples() - 4096);
        a.run (signal, start, 4096);
        b.run (signal, start, 4096);
        for (int ch = 0; ch < a.numChannels(); ++ch)
            if (firstDifference (a.output (ch), b.output (ch), 4096) != -1)
                return run;
    }
    return -1;
}

struct StateDeleter
{
    void operator() (LilvState* state) const { lilv_state_free (state); }
};
using StatePtr = std::unique_ptr<LilvState, StateDeleter>;

std::string readTextFile (const char* path)
{
    return juce::File (path).loadFileAsString().toStdString();
}
} // namespace

class Lv2State : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = std::make_unique<BundleWorld>(); }
    static void TearDownTestSuite() { world.reset(); }

    static inline std::unique_ptr<BundleWorld> world;
    const juce::AudioBuffer<float> signal = programme (2, 48000);
};

TEST_F (Lv2State, RestoresIntoAFreshInstanceAsDirectlyAndThroughASessionsText)
{
    for (const auto& variant : lv2entry::variants)
    {
        HostedInstance saved (*world, variant.uri, Offer::uridMapAndBlockBound);
        ASSERT_TRUE (saved.isValid());
        for (const auto& s : settings)
            saved.control (s.symbol) = s.value;
        saved.run (signal, 0, 4096);
        StatePtr state (saved.saveState());
        ASSERT_NE (state, nullptr) << variant.name;

        // Through the text a session file holds, too.
        auto* text = lilv_state_to_string (world->get(), &world->urids.mapFeature, &world->urids.unmapFeature,
                                           state.get(), "urn:test:session", nullptr);
        ASSERT_NE (text, nullptr);
        StatePtr reread (lilv_state_new_from_string (world->get(), &world->urids.mapFeature, text));
        lilv_free (text);
        ASSERT_NE (reread, nullptr) << variant.name;

        for (auto* restoring : {state.get(), reread.get()})
        {
            const auto where = std::string (variant.name) + (restoring == state.get() ? ", as saved" : ", as text");
            HostedInstance restored (*world, variant.uri, Offer::uridMapAndBlockBound);
            restored.restoreState (restoring);
            for (const auto& s : settings)
                EXPECT_EQ (restored.control (s.symbol), s.value) << where << ": port " << s.symbol;

            HostedInstance setDirectly (*world, variant.uri, Offer::uridMapAndBlockBound);
            for (const auto& s : settings)
                setDirectly.control (s.symbol) = s.value;
            EXPECT_EQ (firstDifferentRun (restored, setDirectly, signal, 8), -1) << where;
        }
    }
}

// A host may load the plug-in's state without touching its ports: the state's values then stand while
// the ports keep the values they had, until the host writes a different one.
TEST_F (Lv2State, RestoredValuesHoldUntilTheHostWritesADifferentPortValue)
{
    HostedInstance saved (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    saved.control ("peakReduction") = 8.0f;
    saved.run (signal, 0, 512);
    StatePtr state (saved.saveState());
    ASSERT_NE (state, nullptr);

    HostedInstance restored (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    HostedInstance atEight (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    HostedInstance atDefault (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    restored.restoreState (state.get(), false);
    const float defaultValue = restored.control ("peakReduction");
    ASSERT_NE (defaultValue, 8.0f);
    atEight.control ("peakReduction") = 8.0f;

    EXPECT_EQ (parameterValuesOf (restored.savedProcessorState())["peakReduction"], 0.8f);
    EXPECT_EQ (firstDifferentRun (restored, atEight, signal, 6), -1)
        << "the port's unchanged value replaced the state's";
    EXPECT_EQ (parameterValuesOf (restored.savedProcessorState())["peakReduction"], 0.8f);

    HostedInstance reference (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    reference.control ("peakReduction") = 8.0f;
    ASSERT_NE (firstDifferentRun (reference, atDefault, signal, 6), -1) << "8 and the default sound alike here";

    restored.control ("peakReduction") = 5.0f;
    atEight.control ("peakReduction") = 5.0f;
    EXPECT_EQ (firstDifferentRun (restored, atEight, signal, 6), -1) << "the host's new value was not taken";
    EXPECT_EQ (parameterValuesOf (restored.savedProcessorState())["peakReduction"], 0.5f);
}

// A session saved from the framework's LV2 build of the first release, kept in data/: a small lilv
// program instantiated that build, set peakReduction 0.62, gain 0.55, compLimit 1 (Limit), meter 2
// (Output), hfEmphasis 0.25, mix 0.8 and power 1 through patch:Set messages, ran one block and saved the
// state as text. It has no port values: that build had no parameter ports.
TEST_F (Lv2State, LoadsASessionSavedByTheFirstRelease)
{
    const auto text = readTextFile (ORVANE_FORMATS_DATA_DIR "/framework-session.ttl");
    ASSERT_FALSE (text.empty());
    StatePtr state (lilv_state_new_from_string (world->get(), &world->urids.mapFeature, text.c_str()));
    ASSERT_NE (state, nullptr);

    const std::map<juce::String, float> expected {{"peakReduction", 0.62f}, {"gain", 0.55f},       {"compLimit", 1.0f},
                                                  {"meter", 1.0f},          {"hfEmphasis", 0.25f}, {"mix", 0.8f},
                                                  {"power", 1.0f},          {"bypass", 0.0f},
                                                  // Not in that session: where a new instance has them.
                                                  {"detectorHighPass", 0.0f}, {"stereoLink", 0.0f},
                                                  {"key", 0.0f},            {"keyListen", 0.0f}};

    HostedInstance restored (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    restored.restoreState (state.get());
    EXPECT_EQ (parameterValuesOf (restored.savedProcessorState()), expected) << "as the plug-in saves it again";

    InProcessReference reference (2, 512);
    for (const auto& [id, value] : expected)
        reference.set (id, value);

    for (int start = 0; start + 4096 <= signal.getNumSamples(); start += 4096)
    {
        restored.run (signal, start, 4096);
        reference.process (signal, start, 4096);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (firstDifference (restored.output (ch), reference.output (ch), 4096), -1)
                << "from frame " << start << ", channel " << ch;
    }
    EXPECT_EQ (parameterValuesOf (restored.savedProcessorState()), expected) << "after the ports' first reading";
}

// A host that knows only the first release's ports leaves the detector's four unconnected: the plug-in
// then plays at their defaults, and a restored state's values for them stand.
TEST_F (Lv2State, TheDetectorOptionsPortsMayBeLeftUnconnected)
{
    const char* options[] {"detectorHighPass", "stereoLink", "key", "keyListen"};

    HostedInstance saved (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    for (const auto& s : settings)
        saved.control (s.symbol) = s.value;
    saved.run (signal, 0, 4096);
    StatePtr state (saved.saveState());
    ASSERT_NE (state, nullptr);

    HostedInstance unconnected (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    HostedInstance atDefaults (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
    for (const auto* symbol : options)
        unconnected.disconnectControl (symbol);
    EXPECT_EQ (firstDifferentRun (unconnected, atDefaults, signal, 4), -1) << "at their defaults";

    unconnected.restoreState (state.get());
    auto restored = parameterValuesOf (unconnected.savedProcessorState());
    const auto expected = parameterValuesOf (saved.savedProcessorState());
    for (const auto* symbol : options)
        EXPECT_EQ (restored[symbol], expected.at (symbol)) << symbol;
    unconnected.run (signal, 0, 4096);
    restored = parameterValuesOf (unconnected.savedProcessorState());
    for (const auto* symbol : options)
        EXPECT_EQ (restored[symbol], expected.at (symbol)) << symbol << " after a run";
}

namespace
{
struct BrokenRecord
{
    const char* what;
    juce::String text;
};

juce::String sessionWith (const juce::String& property)
{
    return "<urn:test:broken>\n\ta pset:Preset ;\n\tlv2:appliesTo <" ORVANE_LV2_URI "> ;\n\tstate:state [\n\t\t" +
           property + "\n\t] .\n";
}

juce::String sessionWithRecord (const juce::String& value)
{
    return sessionWith ("<" ORVANE_LV2_URI ":StateString> " + value);
}

juce::String sessionWithRecordOf (const juce::MemoryBlock& block)
{
    return sessionWithRecord ("\"" + block.toBase64Encoding() + "\"");
}
} // namespace

// A state the plug-in cannot use restores nothing, so the host's ports stay in charge from the first
// run on: the instance plays as one set to the same ports that was never restored.
class Lv2UnusableState : public Lv2State
{
protected:
    void expectPortsInCharge (const BrokenRecord& row)
    {
        StatePtr state (lilv_state_new_from_string (world->get(), &world->urids.mapFeature, row.text.toRawUTF8()));
        ASSERT_NE (state, nullptr) << row.what;

        HostedInstance restored (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
        HostedInstance neverRestored (*world, lv2entry::pluginUri, Offer::uridMapAndBlockBound);
        for (auto* host : {&restored, &neverRestored})
        {
            host->control ("peakReduction") = 8.0f;
            host->control ("compLimit") = 1.0f;
        }
        restored.restoreState (state.get());

        EXPECT_EQ (firstDifferentRun (restored, neverRestored, signal, 4), -1) << row.what;
        EXPECT_EQ (parameterValuesOf (restored.savedProcessorState())["peakReduction"], 0.8f) << row.what;
    }
};

TEST_F (Lv2UnusableState, ARecordItCannotReadLeavesThePortsInCharge)
{
    const BrokenRecord rows[] {
        {"no record", sessionWith ("<urn:test:somethingElse> \"x\"")},
        {"a number", sessionWithRecord ("42")},
        {"not base64", sessionWithRecord ("\"no dot here\"")},
    };
    for (const auto& row : rows)
        expectPortsInCharge (row);
}

// A record that decodes but that the processor turns down restores nothing, so nothing may be held
// as restored: the ports stay in charge.
TEST_F (Lv2UnusableState, AStateTheProcessorTurnsDownLeavesThePortsInCharge)
{
    juce::MemoryBlock otherXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherState"), otherXml);

    const BrokenRecord rows[] {
        {"bytes that are no state", sessionWithRecordOf (juce::MemoryBlock ("junk bytes", 10))},
        {"another product's state", sessionWithRecordOf (otherXml)},
    };
    for (const auto& row : rows)
        expectPortsInCharge (row);
}
