#include "ProcessorFixture.h"

// The key bus: which input the detector hears, and that the key's channels never reach the output or
// the meter. What the chain makes of a key it hears is the chain's tests' business.
namespace
{
    using Set = juce::AudioChannelSet;

    struct ProcessorKeyTest : ProcessorTest
    {
        void layOut (const Set& main, const Set& key)
        {
            processor.releaseResources();
            ASSERT_TRUE (processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (main, key)));
            prepare (48000.0, 512);
        }

        // Main channels carry a quiet sine, key channels a loud one (or silence).
        juce::AudioBuffer<float> block (int mainChannels, int keyChannels, float keyPeak)
        {
            juce::AudioBuffer<float> buffer (mainChannels + keyChannels, 512);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = (float) std::sin (2.0 * 3.141592653589793 * 440.0 * i / 48000.0);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, ch < mainChannels ? 0.05f * x : keyPeak * x);
            }
            return buffer;
        }
    };
}

TEST_F (ProcessorKeyTest, TheDetectorHearsTheKeyOnlyWhenItIsExternalAndTheHostGivesIt)
{
    struct Row { Set main; Set key; float keyChoice; int bufferChannels; float keyPeak; bool heard; const char* what; };
    const Row rows[] {
        { Set::stereo(), Set::stereo(), 1.0f, 4, 0.9f, true, "stereo key, External" },
        { Set::stereo(), Set::mono(), 1.0f, 3, 0.9f, true, "mono key, External" },
        { Set::mono(), Set::stereo(), 1.0f, 3, 0.9f, true, "mono main with a stereo key" },
        { Set::stereo(), Set::stereo(), 1.0f, 4, 0.0f, true, "a silent key is still the key" },
        { Set::stereo(), Set::stereo(), 0.0f, 4, 0.9f, false, "Internal" },
        { Set::stereo(), Set::disabled(), 1.0f, 2, 0.9f, false, "External with the bus off" },
        { Set::stereo(), Set::stereo(), 1.0f, 2, 0.9f, false, "a host that gives fewer channels than its layout" },
    };

    for (const auto& row : rows)
    {
        layOut (row.main, row.key);
        set (ParameterIDs::key, row.keyChoice);
        auto buffer = block (row.main.size(), row.bufferChannels - row.main.size(), row.keyPeak);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.hearsExternalKey(), row.heard) << row.what;
    }
}

// With the bus on and Key Internal, a loud key changes nothing: the main output is what it is without
// the bus, the key's own channels are never written, and the Output meter measures the main output alone.
TEST_F (ProcessorKeyTest, AnInternalKeyReachesNeitherTheOutputNorTheMeter)
{
    BrimwoldAudioProcessor withoutKey;
    withoutKey.setRateAndBufferSizeDetails (48000.0, 512);
    withoutKey.prepareToPlay (48000.0, 512);

    layOut (Set::stereo(), Set::stereo());
    for (auto* p : { &processor, &withoutKey })
    {
        p->getParameterTree().getParameter (ParameterIDs::meter)->setValueNotifyingHost (1.0f);
        p->getParameterTree().getParameter (ParameterIDs::peakReduction)->setValueNotifyingHost (0.8f);
    }

    for (int i = 0; i < 20; ++i)
    {
        auto keyed = block (2, 2, 0.9f);
        const auto key = keyed;
        auto plain = block (2, 0, 0.0f);
        processor.processBlock (keyed, midi);
        withoutKey.processBlock (plain, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int s = 0; s < 512; ++s)
                ASSERT_TRUE (juce::exactlyEqual (keyed.getSample (ch, s), plain.getSample (ch, s)))
                    << "block " << i << ", channel " << ch << ", sample " << s;
            for (int s = 0; s < 512; ++s)
                ASSERT_TRUE (juce::exactlyEqual (keyed.getSample (ch + 2, s), key.getSample (ch + 2, s)))
                    << "the key's channel " << ch << " was written";
        }
    }
    EXPECT_EQ (processor.getFeed().needle.load(), withoutKey.getFeed().needle.load());
}
