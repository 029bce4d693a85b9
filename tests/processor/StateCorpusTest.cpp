#include "ProcessorFixture.h"
#include "processor/StateReader.h"

#include <functional>
#include <random>

// Hand-made bad state: none may crash or hang, a refused blob leaves every parameter as it was, and a
// partly valid one restores what it can (missing or unreadable values become defaults, values out of
// range are clamped), never leaving a parameter outside its range.
namespace
{
    juce::MemoryBlock wrapBytes (const std::string& bytes)
    {
        juce::MemoryBlock block;
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                      juce::ByteOrder::swapIfBigEndian ((juce::uint32) bytes.size()) };
        block.append (header, sizeof header);
        block.append (bytes.data(), bytes.size());
        return block;
    }

    juce::MemoryBlock wrap (const juce::String& xmlText)
    {
        return wrapBytes (xmlText.toStdString() + '\0');
    }

    juce::String state (const juce::String& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrimwoldState>" + children + "</BrimwoldState>";
    }

    juce::String param (const char* id, const juce::String& value)
    {
        return "<PARAM id=\"" + juce::String (id) + "\" value=\"" + value + "\"/>";
    }

    std::vector<float> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Expected normalised values after the blob, by parameter index; empty: everything unchanged.
    using Expect = std::vector<std::pair<int, float>>;
    constexpr int peak = 0, gain = 1, compLimit = 2, meter = 3, emphasis = 4, mix = 5, power = 6, bypass = 7;
}

TEST_F (ProcessorTest, BadStateNeverHurts)
{
    const auto canonical = [this]
    {
        BrimwoldAudioProcessor other;
        for (int i = 0; i < 8; ++i)
            other.getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
        return stateOf (other);
    }();

    std::string deep, huge = "<BrimwoldState>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 60000; ++i)
        huge += "<PARAM id=\"gain\" value=\"0.5\"/>";
    huge += "</BrimwoldState>";

    std::mt19937 random (11);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();

    const auto truncated = [&] (size_t bytes) { return juce::MemoryBlock (canonical.getData(), bytes); };
    const auto badUtf8 = wrapBytes (state (param ("gain", "0.25")).toStdString() + "\xf0");
    auto liesAboutLength = wrap (state (param ("gain", "0.25")));
    const juce::uint32 hugeLength = 0x7fffffff;
    liesAboutLength.copyFrom (&hugeLength, 4, 4);

    struct Row { const char* name; juce::MemoryBlock blob; Expect expect; };
    const Row rows[] {
        { "empty", {}, {} },
        { "the header alone", truncated (8), {} },
        { "truncated after the header", truncated (20), {} },
        { "truncated at half", truncated (canonical.getSize() / 2), {} },
        { "truncated before the root closes", truncated (canonical.getSize() - 12), {} },
        { "random bytes", noise, {} },
        { "the wrapper around text", wrap ("just some words"), {} },
        { "another root", wrap ("<SomeoneElsesState><PARAM id=\"gain\" value=\"0.1\"/></SomeoneElsesState>"), {} },
        { "a length far beyond the data", liesAboutLength, {} },
        { "invalid UTF-8 at the very end", badUtf8, {} },
        { "a self-referencing entity", wrap ("<!DOCTYPE s [<!ENTITY a \"&a;&a;\">]><BrimwoldState><PARAM id=\"gain\" value=\"&a;\"/></BrimwoldState>"), {} },
        { "deep nesting", wrapBytes (deep), {} },
        { "a huge blob", wrapBytes (huge), {} },
        { "missing parameters become defaults", wrap (state (param ("gain", "0.25"))),
          { { gain, 0.25f }, { peak, 0.36f }, { compLimit, 0.0f }, { meter, 0.5f }, { emphasis, 1.0f }, { mix, 1.0f }, { power, 1.0f }, { bypass, 0.0f } } },
        { "the first of duplicates wins", wrap (state (param ("mix", "0.25") + param ("mix", "0.75"))), { { mix, 0.25f } } },
        { "unknown parameters are ignored", wrap (state (param ("loudness", "7") + "<Other/>" + param ("mix", "0.5"))), { { mix, 0.5f } } },
        { "out of range is clamped", wrap (state (param ("mix", "7") + param ("peakReduction", "-3") + param ("meter", "9") + param ("power", "-1"))),
          { { mix, 1.0f }, { peak, 0.0f }, { meter, 1.0f }, { power, 0.0f } } },
        { "choices snap to a step", wrap (state (param ("meter", "1.4") + param ("compLimit", "0.6"))), { { meter, 0.5f }, { compLimit, 1.0f } } },
        { "not finite or not a number gives the default", wrap (state (param ("mix", "nan") + param ("gain", "inf") + param ("peakReduction", "0.5x") + param ("hfEmphasis", ""))),
          { { mix, 1.0f }, { gain, 0.49615478515625f }, { peak, 0.36f }, { emphasis, 1.0f } } },
    };

    for (const auto& row : rows)
    {
        const float start[] { 0.25f, 0.3f, 1.0f, 0.0f, 0.45f, 0.5f, 0.0f, 1.0f };   // none a default
        for (int i = 0; i < 8; ++i)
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
