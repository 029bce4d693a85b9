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
    const float values[] { 0.71f, 0.2f, 1.0f, 0.0f, 0.33f, 0.6f, 0.0f, 1.0f };
    for (int i = 0; i < 8; ++i)
        processor.getParameters()[i]->setValueNotifyingHost (values[i]);
    const auto saved = valuesOf (processor);

    const auto block = stateOf (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("BrimwoldState"));

    BrimwoldAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (valuesOf (restored), saved);
    EXPECT_EQ (stateOf (restored), block);
}

TEST_F (ProcessorTest, StateThatIsNotOursLeavesEveryParameterAsItWas)
{
    set (ParameterIDs::peakReduction, 0.9f);
    const auto before = valuesOf (processor);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomeoneElsesState"), foreign);
    const juce::MemoryBlock garbage ("not a state at all", 18);

    for (const juce::MemoryBlock* block : std::initializer_list<const juce::MemoryBlock*> { &foreign, &garbage })
    {
        processor.setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (valuesOf (processor), before);
    }
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (valuesOf (processor), before);
}
