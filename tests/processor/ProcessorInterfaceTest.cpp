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
    EXPECT_EQ (processor.getBypassParameter(), &parameter (ParameterIDs::bypass));
}

TEST_F (ProcessorTest, HasTheEightParametersInHostOrderWithTheirNamesAndDefaults)
{
    struct Row { const char* id; const char* name; const char* defaultText; };
    const Row rows[] {
        { "peakReduction", "Peak Reduction", "3.6" }, { "gain", "Gain", "5.0" },
        { "compLimit", "Comp/Limit", "Comp" }, { "meter", "Meter", "Gain Reduction" },
        { "hfEmphasis", "HF Emphasis", "0" }, { "mix", "Mix", "100 %" },
        { "power", "Power", "On" }, { "bypass", "Master Bypass", "Off" },
    };

    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), rows[i].id) << "index " << i;
        EXPECT_EQ (p->getName (100), rows[i].name) << rows[i].id;
        EXPECT_EQ (p->getCurrentValueAsText(), rows[i].defaultText) << rows[i].id;
        EXPECT_EQ (p->getVersionHint(), 1) << rows[i].id;
        EXPECT_TRUE (p->isAutomatable()) << rows[i].id;
    }
}

TEST_F (ProcessorTest, FloatParametersShowTheirValuesOnTheirOwnScales)
{
    struct Row { const char* id; float value; const char* expected; };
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
        for (int i = 0; i <= 1000; ++i)
        {
            const auto shown = p.getText ((float) i / 1000.0f, 0);
            ASSERT_EQ (p.getText (p.getValueForText (shown), 0).getDoubleValue(), shown.getDoubleValue()) << id << " \"" << shown << "\"";
        }
    }
}

TEST_F (ProcessorTest, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Row { Set in; Set out; bool supported; const char* what; };
    const Row rows[] {
        { Set::mono(), Set::mono(), true, "mono" },
        { Set::stereo(), Set::stereo(), true, "stereo" },
        { Set::mono(), Set::stereo(), false, "mono to stereo" },
        { Set::stereo(), Set::mono(), false, "stereo to mono" },
        { Set::create5point1(), Set::create5point1(), false, "5.1" },
        { Set::disabled(), Set::stereo(), false, "no input" },
        { Set::disabled(), Set::disabled(), false, "nothing" },
    };
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.supported) << row.what;
    }
}

