#include "ProcessorFixture.h"
#include "processor/StateReader.h"

#include "BadStateCases.h"

// Hand-made bad state: none may crash or hang, a refused blob leaves every parameter as it was, and a
// partly valid one restores what it can (missing or unreadable values become defaults, values out of
// range are clamped), never leaving a parameter outside its range.
namespace
{
    std::vector<float> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    using badstate::stateOf;
}

TEST_F (ProcessorTest, BadStateNeverHurts)
{
    const auto rows = badstate::cases();

    for (const auto& row : rows)
    {
        const float start[] { 0.25f, 0.3f, 1.0f, 0.0f, 0.45f, 0.5f, 0.0f, 1.0f, 0.4f, 1.0f, 1.0f, 1.0f };   // none a default
        ASSERT_EQ ((int) std::size (start), processor.getParameters().size());
        for (int i = 0; i < (int) std::size (start); ++i)
            processor.getParameters()[i]->setValueNotifyingHost (start[i]);
        const auto before = valuesOf (processor);

        processor.setStateInformation (row.blob.getData(), (int) row.blob.getSize());
        const auto after = valuesOf (processor);

        if (row.expect.empty())
            EXPECT_EQ (after, before) << row.name << ": a refused blob changed a parameter";
        for (const auto& [index, value] : row.expect)
            EXPECT_NEAR (after[(size_t) index], value, 1.0e-6f) << row.name << ": parameter " << index;
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE (after[i] >= 0.0f && after[i] <= 1.0f) << row.name << ": parameter " << i << " is " << after[i];

        // What was restored saves and restores unchanged.
        const auto saved = stateOf (processor);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (processor), saved) << row.name;
    }
}

TEST_F (ProcessorTest, OwnStateReadsBackByteForByte)
{
    set (ParameterIDs::peakReduction, 0.71f);
    set (ParameterIDs::meter, 1.0f);
    const auto saved = stateOf (processor);
    auto xml = StateReader::readXml (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    BrimwoldAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateOf (other), saved);
}
