#pragma once

#include "processor/PluginProcessor.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

// Hand-made bad state, shared by the corpus test and the fuzzer's seed writer: each case is a blob a
// host might hand back and what the parameters must be after it.
namespace badstate
{
    inline juce::MemoryBlock wrapBytes (const std::string& bytes)
    {
        juce::MemoryBlock block;
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                      juce::ByteOrder::swapIfBigEndian ((juce::uint32) bytes.size()) };
        block.append (header, sizeof header);
        block.append (bytes.data(), bytes.size());
        return block;
    }

    inline juce::MemoryBlock wrap (const juce::String& xmlText)
    {
        return wrapBytes (xmlText.toStdString() + '\0');
    }

    inline juce::String state (const juce::String& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrimwoldState>" + children + "</BrimwoldState>";
    }

    inline juce::String param (const char* id, const juce::String& value)
    {
        return "<PARAM id=\"" + juce::String (id) + "\" value=\"" + value + "\"/>";
    }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Expected normalised values after the blob, by parameter index; empty: everything unchanged.
    using Expect = std::vector<std::pair<int, float>>;
    constexpr int peak = 0, gain = 1, compLimit = 2, meter = 3, emphasis = 4, mix = 5, power = 6, bypass = 7,
                  detectorHighPass = 8, stereoLink = 9, key = 10, keyListen = 11;

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        Expect expect;
    };

    // A state this product wrote, every parameter away from its default.
    inline juce::MemoryBlock canonicalState()
    {
        BrimwoldAudioProcessor other;
        for (int i = 0; i < other.getParameters().size(); ++i)
            other.getParameters()[i]->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
        other.getParameters()[stereoLink]->setValueNotifyingHost (1.0f);
        other.getParameters()[keyListen]->setValueNotifyingHost (1.0f);
        return stateOf (other);
    }

    inline std::vector<Case> cases()
    {
        const auto canonical = canonicalState();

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
        // Found by the state fuzzer: a lead byte followed by another lead byte, cut off at the end,
        // walked the framework's decoder past the text's terminating zero.
        const auto leadAfterLead = wrapBytes ("<?xml version=\"1.0\"?><BrimwoldState><PARAM i" + std::string (40, '\xd7')
                                              + "d=\"meter\" value=\"1\"/></BrimwoldState>");
        auto liesAboutLength = wrap (state (param ("gain", "0.25")));
        const juce::uint32 hugeLength = 0x7fffffff;
        liesAboutLength.copyFrom (&hugeLength, 4, 4);

        return {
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
            { "a UTF-8 lead byte followed by another", leadAfterLead, {} },
            // Found by the state fuzzer: the framework's reader went round for ever on an instruction
            // followed by text inside an element.
            { "a processing instruction followed by text", wrap (state (param ("gain", "0.25") + "<?note?>words")), { { gain, 0.25f } } },
            { "an unterminated processing instruction in text", wrap (state (param ("gain", "0.25") + "words<?note")), {} },
            // Found by the state fuzzer: a hexadecimal character reference cut off by the end of the
            // text made the framework's reader step past the end of its buffer.
            { "a hex character reference cut off at the end of text", wrap ("<BrimwoldState>" + param ("gain", "0.25") + "words&#xa"), {} },
            { "a hex character reference cut off in an attribute", wrap ("<BrimwoldState><PARAM id=\"gain\" value=\"&#x2"), {} },
            { "a self-referencing entity", wrap ("<!DOCTYPE s [<!ENTITY a \"&a;&a;\">]><BrimwoldState><PARAM id=\"gain\" value=\"&a;\"/></BrimwoldState>"), {} },
            { "deep nesting", wrapBytes (deep), {} },
            { "a huge blob", wrapBytes (huge), {} },
            { "missing parameters become defaults", wrap (state (param ("gain", "0.25"))),
              { { gain, 0.25f }, { peak, 0.36f }, { compLimit, 0.0f }, { meter, 0.5f }, { emphasis, 1.0f }, { mix, 1.0f }, { power, 1.0f }, { bypass, 0.0f },
                { detectorHighPass, 0.0f }, { stereoLink, 0.0f }, { key, 0.0f }, { keyListen, 0.0f } } },
            { "the first of duplicates wins", wrap (state (param ("mix", "0.25") + param ("mix", "0.75"))), { { mix, 0.25f } } },
            { "unknown parameters are ignored", wrap (state (param ("loudness", "7") + "<Other/>" + param ("mix", "0.5"))), { { mix, 0.5f } } },
            { "out of range is clamped", wrap (state (param ("mix", "7") + param ("peakReduction", "-3") + param ("meter", "9") + param ("power", "-1"))),
              { { mix, 1.0f }, { peak, 0.0f }, { meter, 1.0f }, { power, 0.0f } } },
            { "choices snap to a step", wrap (state (param ("meter", "1.4") + param ("compLimit", "0.6"))), { { meter, 0.5f }, { compLimit, 1.0f } } },
            { "the detector's options clamped and snapped", wrap (state (param ("detectorHighPass", "99") + param ("stereoLink", "-2") + param ("key", "0.7") + param ("keyListen", "0.4"))),
              { { detectorHighPass, 1.0f }, { stereoLink, 0.0f }, { key, 1.0f }, { keyListen, 0.0f } } },
            { "not finite or not a number gives the default", wrap (state (param ("mix", "nan") + param ("gain", "inf") + param ("peakReduction", "0.5x") + param ("hfEmphasis", ""))),
              { { mix, 1.0f }, { gain, 0.49615478515625f }, { peak, 0.36f }, { emphasis, 1.0f } } },
        };
    }
}
