/*
 * Round-trips the processor's saved state: every parameter restored in a fresh instance, blobs
 * that are not this processor's refused without change, and switches a host left between on and
 * off set back exactly on restore. The two helpers take the state blob and the normalised values
 * in getParameters order, so two instances compare element by element.
 */
#include "ProcessorFixture.h"

namespace
{
    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    std::vector<float> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }
}

TEST_F (ProcessorTest, StateRestoresEveryParameterInANewInstance)
{
    // One value per parameter in getParameters order; the assert below fails if the parameter
    // count changes, so this list must change with it.
    const float values[] { 0.71f, 0.2f, 1.0f, 0.0f, 0.33f, 0.6f, 0.0f, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f };
    ASSERT_EQ ((int) std::size (values), processor.getParameters().size());
    for (int i = 0; i < (int) std::size (values); ++i)
        processor.getParameters()[i]->setValueNotifyingHost (values[i]);
    const auto saved = valuesOf (processor);

    const auto block = stateOf (processor);
    // The blob is XML in JUCE's binary wrapping, so it reads back through getXmlFromBinary and its
    // root tag can be checked.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("BrimwoldState"));

    BrimwoldAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (valuesOf (restored), saved);
    // Saving the restored instance must give the very same bytes, so nothing is dropped or
    // reordered on the way through.
    EXPECT_EQ (stateOf (restored), block);
}

TEST_F (ProcessorTest, StateThatIsNotOursLeavesEveryParameterAsItWas)
{
    set (ParameterIDs::peakReduction, 0.9f);
    const auto before = valuesOf (processor);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomeoneElsesState"), foreign);
    // 18 is the length of the text, without a terminating zero.
    const juce::MemoryBlock garbage ("not a state at all", 18);

    for (const juce::MemoryBlock* block : std::initializer_list<const juce::MemoryBlock*> { &foreign, &garbage })
    {
        processor.setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (valuesOf (processor), before);
    }
    // A null pointer with size 0 must be refused as well.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valuesOf (processor), before);
}

// A host may set a switch to any value between 0 and 1 (0.47 is off); restoring state sets it to
// exactly what was saved, so the host reads back the saved value, not its own in-between one.
TEST_F (ProcessorTest, RestoringStateSetsSwitchesAHostLeftBetweenOnAndOffExactly)
{
    // Nothing is set before this save, and the checks below expect each switch at its default
    // after restoring.
    const auto saved = stateOf (processor);
    struct Row { const char* id; float hostValue; };
    const Row rows[] { { "keyListen", 0.47f }, { "power", 0.7f }, { "bypass", 0.2f }, { "stereoLink", 0.4f } };
    for (const auto& row : rows)
        set (row.id, row.hostValue);

    ASSERT_TRUE (processor.restoreState (saved.getData(), (int) saved.getSize()));
    for (const auto& row : rows)
        EXPECT_EQ (parameter (row.id).getValue(), parameter (row.id).getDefaultValue()) << row.id;
}
