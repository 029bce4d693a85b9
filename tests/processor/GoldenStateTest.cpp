#include "GoldenStates.h"
#include "ProcessorFixture.h"
#include "processor/FactoryPresets.h"

#include <map>

// States saved by earlier builds, kept as files, load to the values they were saved with. Renewing one of
// these files hides the fault it is there to catch: add a new file for a new format, keep the old ones.
namespace
{
    std::vector<float> defaultValues()
    {
        BrimwoldAudioProcessor fresh;
        std::vector<float> values;
        for (auto* p : fresh.getParameters())
            values.push_back (p->getDefaultValue());
        return values;
    }

    std::vector<float> presetValues (const FactoryPreset& preset)
    {
        BrimwoldAudioProcessor fresh;
        auto values = defaultValues();
        const auto ids = preset.values();
        for (const auto& [id, value] : ids)
            for (int i = 0; i < fresh.getParameters().size(); ++i)
                if (fresh.getParameterTree().getParameter (id) == fresh.getParameters()[i])
                    values[(size_t) i] = value;
        return values;
    }

    std::vector<float> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }

    juce::MemoryBlock load (const juce::String& name)
    {
        juce::MemoryBlock block;
        goldenstates::dataDir().getChildFile (name).loadFileAsData (block);
        return block;
    }

    // The processor's state inside a session the framework's LV2 build of the first release saved
    // (the LV2 tests keep it): the text after StateString is the framework's base64 of the blob.
    juce::MemoryBlock firstReleaseLv2State()
    {
        const auto text = juce::File (ORVANE_FORMATS_DATA_DIR "/framework-session.ttl").loadFileAsString();
        const auto encoded = text.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock block;
        block.fromBase64Encoding (encoded);
        return block;
    }

    struct GoldenCase
    {
        juce::String what;
        juce::MemoryBlock state;
        std::vector<float> expected;
    };

    std::vector<GoldenCase> goldenCases()
    {
        using namespace goldenstates;
        const auto changed = followedBy (everyFirstReleaseParameterChanged, detectorOptionDefaults);
        std::vector<GoldenCase> cases {
            { "v1 defaults", load ("v1-defaults.bin"), defaultValues() },
            { "v1 every parameter", load ("v1-every-parameter.bin"), changed },
            // The stream a VST3 host keeps: the wrapper takes its own trailer off before the processor
            // sees the state, and the processor reads no further than the length the state declares.
            { "v1 VST3 session", load ("v1-vst3-every-parameter.bin"), changed },
            { "v1 LV2 session", firstReleaseLv2State(),
              followedBy ({ 0.62f, 0.55f, 1.0f, 1.0f, 0.25f, 0.8f, 1.0f, 0.0f }, detectorOptionDefaults) },
            { "v2 defaults", load ("v2-defaults.bin"), defaultValues() },
            { "v2 every parameter", load ("v2-every-parameter.bin"), changed },
            { "v2 VST3 session", load ("v2-vst3-every-parameter.bin"), changed },
            // The detector's options came without a new state format: the same version, more parameters.
            { "v2 with the detector's options", load ("v2-options-every-parameter.bin"), everyParameterChanged },
        };
        for (const auto& preset : factoryPresets())
            cases.push_back ({ juce::String ("v2 preset ") + preset.name,
                               load ("v2-" + goldenstates::presetFileStem (preset.name) + ".bin"),
                               presetValues (preset) });
        return cases;
    }
}

TEST_F (ProcessorTest, GoldenStatesLoadToTheValuesTheyWereSavedWith)
{
    for (const auto& c : goldenCases())
    {
        ASSERT_GT (c.state.getSize(), 0u) << c.what << ": file missing";

        // From a processor whose every value is at the other end from what the file holds.
        BrimwoldAudioProcessor restored;
        for (size_t i = 0; i < c.expected.size(); ++i)
            restored.getParameters()[(int) i]->setValueNotifyingHost (c.expected[i] > 0.5f ? 0.0f : 1.0f);

        EXPECT_TRUE (restored.restoreState (c.state.getData(), (int) c.state.getSize())) << c.what;
        EXPECT_EQ (valuesOf (restored), c.expected) << c.what;
    }
}

TEST_F (ProcessorTest, SavedStateCarriesItsFormatVersion)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("version"), BrimwoldAudioProcessor::stateVersion);
}

// A later version may add parameters, attributes and elements; this one takes the values it knows.
TEST_F (ProcessorTest, StateFromANewerVersionLoadsWhatThisVersionKnows)
{
    juce::XmlElement xml ("BrimwoldState");
    xml.setAttribute ("version", BrimwoldAudioProcessor::stateVersion + 5);
    xml.setAttribute ("somethingNew", "yes");
    const std::map<juce::String, juce::String> saved { { "peakReduction", "0.8" }, { "sidechainFilter", "0.3" },
                                                       { "gain", "0.6" }, { "compLimit", "1" } };
    for (const auto& [id, value] : saved)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    xml.createNewChildElement ("Editor")->setAttribute ("theme", "dark");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    ASSERT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));

    EXPECT_EQ (parameter (ParameterIDs::peakReduction).getValue(), 0.8f);
    EXPECT_EQ (parameter (ParameterIDs::gain).getValue(), 0.6f);
    EXPECT_EQ (parameter (ParameterIDs::compLimit).getValue(), 1.0f);
    EXPECT_EQ (parameter (ParameterIDs::mix).getValue(), parameter (ParameterIDs::mix).getDefaultValue());
}
