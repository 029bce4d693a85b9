/*
 * Checks what the processor shows a host: its name and capabilities, and the twelve parameters
 * with their order, names, default text, version hints and choices. It also checks how float
 * parameters turn values into text and read typed text back, and which bus layouts are accepted.
 * Last come the side-chain key bus, which starts off in a plugin and on in the standalone app.
 * Most tests reach parameters through the fixture's parameter helper, which reports an unknown ID
 * as a failure.
 */
#include "ProcessorFixture.h"

TEST_F (ProcessorTest, PresentsItselfToTheHostAsAnEffectWithNoLatencyTailOrMidi)
{
    EXPECT_EQ (processor.getName(), "Orvane");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // The host's bypass control must be the same parameter object stored under the bypass ID; the
    // test compares addresses.
    EXPECT_EQ (processor.getBypassParameter(), &parameter (ParameterIDs::bypass));
}

// The first release's eight keep their places and version hint; the detector's options follow them with
// the second release's, so hosts that sort by either keep sessions' parameters where they were.
TEST_F (ProcessorTest, HasTheParametersInHostOrderWithTheirNamesDefaultsAndReleases)
{
    struct Row { const char* id; const char* name; const char* defaultText; int release; };
    const Row rows[] {
        { "peakReduction", "Peak Reduction", "3.6", 1 }, { "gain", "Gain", "5.0", 1 },
        { "compLimit", "Comp/Limit", "Comp", 1 }, { "meter", "Meter", "Gain Reduction", 1 },
        { "hfEmphasis", "HF Emphasis", "0", 1 }, { "mix", "Mix", "100 %", 1 },
        { "power", "Power", "On", 1 }, { "bypass", "Master Bypass", "Off", 1 },
        { "detectorHighPass", "Detector High-Pass", "Off", 2 }, { "stereoLink", "Stereo Link", "Linked", 2 },
        { "key", "Key", "Internal", 2 }, { "keyListen", "Key Listen", "Off", 2 },
    };

    const auto& params = processor.getParameters();
    // Asserting the count first keeps the loop below from indexing past the rows.
    ASSERT_EQ (params.size(), (int) std::size (rows));
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // ASSERT rather than EXPECT, so a parameter that is not ranged ends the test before it is
        // dereferenced.
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), rows[i].id) << "index " << i;
        EXPECT_EQ (p->getName (100), rows[i].name) << rows[i].id;
        // Read straight after construction, so each text is that parameter's default. For example,
        // peak reduction at 0.36 shows as "3.6".
        EXPECT_EQ (p->getCurrentValueAsText(), rows[i].defaultText) << rows[i].id;
        EXPECT_EQ (p->getVersionHint(), rows[i].release) << rows[i].id;
        EXPECT_TRUE (p->isAutomatable()) << rows[i].id;
    }
}

TEST_F (ProcessorTest, DetectorOptionsOfferTheirChoicesInTheirSavedOrder)
{
    struct Row { const char* id; juce::StringArray choices; };
    const Row rows[] {
        { "detectorHighPass", { "Off", "60 Hz", "90 Hz", "120 Hz", "150 Hz", "200 Hz" } },
        { "stereoLink", { "Linked", "Dual Mono" } },
        { "key", { "Internal", "External" } },
        { "keyListen", { "Off", "On" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (parameter (row.id).getAllValueStrings(), row.choices) << row.id;
}

TEST_F (ProcessorTest, FloatParametersShowTheirValuesOnTheirOwnScales)
{
    struct Row { const char* id; float value; const char* expected; };
    // Normalised 0 to 1 maps onto a scale of 0 to 10 or 0 to 100. HF Emphasis runs backwards, so
    // 0.25 shows 100 × (1 − 0.25) = 75. Peak reduction at 0.999 is 9.99, which rounds to one place
    // as "10.0", while exactly 1.0 shows "10". Gain at 0.496 is 4.96 and shows "5.0".
    const Row rows[] {
        { "peakReduction", 0.36f, "3.6" }, { "peakReduction", 0.0f, "0.0" }, { "peakReduction", 1.0f, "10" },
        { "peakReduction", 0.999f, "10.0" }, { "gain", 0.49615478515625f, "5.0" }, { "gain", 0.55f, "5.5" },
        { "hfEmphasis", 1.0f, "0" }, { "hfEmphasis", 0.0f, "100" }, { "hfEmphasis", 0.25f, "75" },
        { "hfEmphasis", 0.875f, "12" },   // 12.5 rounds to the even neighbour
        { "mix", 1.0f, "100 %" }, { "mix", 0.5f, "50 %" }, { "mix", 0.0f, "0 %" }, { "mix", 0.125f, "12 %" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (parameter (row.id).getText (row.value, 0), row.expected) << row.id << " at " << row.value;
}

TEST_F (ProcessorTest, FloatParametersReadTypedTextOnTheirOwnScales)
{
    // What a host's text box sets: the number on the scale the parameter shows, clamped to its ends.
    struct Row { const char* id; const char* typed; float value; };
    // Typed numbers are divided by the scale and then clamped. Gain "12" is above 10 and gives
    // 1.0, and "-1" gives 0.0. HF Emphasis "150" clamps to normalised 0.0 because its scale is
    // reversed. Surrounding spaces and a trailing "%" are accepted.
    const Row rows[] {
        { "gain", "5", 0.5f }, { "gain", "5.0", 0.5f }, { "gain", " 6.5 ", 0.65f }, { "gain", "12", 1.0f },
        { "gain", "-1", 0.0f }, { "peakReduction", "3.6", 0.36f }, { "peakReduction", "10", 1.0f },
        { "hfEmphasis", "0", 1.0f }, { "hfEmphasis", "100", 0.0f }, { "hfEmphasis", "75", 0.25f }, { "hfEmphasis", "150", 0.0f },
        { "mix", "50 %", 0.5f }, { "mix", "50", 0.5f }, { "mix", "100 %", 1.0f }, { "mix", "120", 1.0f },
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (parameter (row.id).getValueForText (row.typed), row.value) << row.id << " \"" << row.typed << "\"";
}

TEST_F (ProcessorTest, EveryShownValueReadsBackToTheSameNumber)
{
    // Just under the top the scale of ten shows "10.0", which reads back as the top, shown "10".
    for (const auto* id : { "peakReduction", "gain", "hfEmphasis", "mix" })
    {
        auto& p = parameter (id);
        // 1001 evenly spaced normalised values from 0 to 1 inclusive.
        for (int i = 0; i <= 1000; ++i)
        {
            const auto shown = p.getText ((float) i / 1000.0f, 0);
            // The round trip goes text, value, text, and the two texts are compared as numbers
            // rather than as strings.
            ASSERT_EQ (p.getText (p.getValueForText (shown), 0).getDoubleValue(), shown.getDoubleValue()) << id << " \"" << shown << "\"";
        }
    }
}

TEST_F (ProcessorTest, AcceptsOnlyMatchingMonoOrStereoLayoutsWithAnyKeyUpToStereo)
{
    using Set = juce::AudioChannelSet;
    struct Row { Set in; Set out; Set key; bool supported; const char* what; };
    const Row rows[] {
        { Set::mono(), Set::mono(), Set::disabled(), true, "mono" },
        { Set::stereo(), Set::stereo(), Set::disabled(), true, "stereo" },
        { Set::stereo(), Set::stereo(), Set::mono(), true, "stereo with a mono key" },
        { Set::stereo(), Set::stereo(), Set::stereo(), true, "stereo with a stereo key" },
        { Set::mono(), Set::mono(), Set::stereo(), true, "mono with a stereo key" },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false, "a 5.1 key" },
        { Set::mono(), Set::stereo(), Set::disabled(), false, "mono to stereo" },
        { Set::stereo(), Set::mono(), Set::mono(), false, "stereo to mono" },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false, "5.1" },
        { Set::disabled(), Set::stereo(), Set::stereo(), false, "no input but a key" },
        { Set::disabled(), Set::disabled(), Set::disabled(), false, "nothing" },
    };
    for (const auto& row : rows)
    {
        // layoutOf builds a layout from the main set and the key. The output bus is overwritten
        // next so rows can pair an input with a different output.
        auto layout = BrimwoldAudioProcessor::layoutOf (row.in, row.key);
        layout.outputBuses.getReference (0) = row.out;
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.supported) << row.what;
    }
}

// Hosts that know nothing of side-chains see the first release's buses: stereo in and out, the key off.
TEST_F (ProcessorTest, OffersTheKeyAsAnInputBusThatStartsSwitchedOff)
{
    // Two input buses, main and key, and one output bus.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    auto* key = processor.getBus (true, BrimwoldAudioProcessor::keyBus);
    EXPECT_EQ (key->getName(), "Key");
    EXPECT_FALSE (key->isEnabledByDefault());
    EXPECT_FALSE (key->isEnabled());
    EXPECT_EQ (key->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBusesLayout(), BrimwoldAudioProcessor::layoutOf (juce::AudioChannelSet::stereo()));
}

// The standalone app has no host to route a side-chain: its key is on from the start, the device's
// inputs after the main pair.
TEST (ProcessorInStandalone, StartsWithTheKeyOnAfterTheMainInputs)
{
    // Creating the processor while the wrapper type is Standalone makes it start as the standalone
    // app would. Resetting to Undefined afterwards keeps later processors in this run from being
    // created the same way.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    BrimwoldAudioProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_EQ (standalone.getBusesLayout(),
               BrimwoldAudioProcessor::layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    // Channel 0 of the key bus sits at buffer channel 2, right after the stereo main input's
    // channels 0 and 1.
    EXPECT_EQ (standalone.getChannelIndexInProcessBlockBuffer (true, BrimwoldAudioProcessor::keyBus, 0), 2);
}
