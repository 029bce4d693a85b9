#include "support/ReferenceLeveler.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
    // LV2 lists parameters in its own order and has fixed ports, so it offers the stereo layout only;
    // its host owns the bypass through the "enabled" port, which outranks a restored bypass value.
    struct Format { const char* name; const char* bundle; bool keepsParameterOrder; bool offersMono; bool hostOwnsBypass; };
    const Format formats[] { { "VST3", ORVANE_VST3_BUNDLE, true, true, false },
                             { "LV2", ORVANE_LV2_BUNDLE, false, false, true } };

    void PrintTo (const Format& format, std::ostream* os) { *os << format.name; }

    const char* const parameterNames[] { "Peak Reduction", "Gain", "Comp/Limit", "Meter",
                                         "HF Emphasis", "Mix", "Power", "Master Bypass" };

    // Loads the built bundle of one format through the framework's hosting classes, as a DAW would.
    struct HostedPlugin : ::testing::TestWithParam<Format>
    {
        juce::AudioPluginFormatManager manager;

        void SetUp() override
        {
            manager.addFormat (new juce::VST3PluginFormat());
            manager.addFormat (new juce::LV2PluginFormat());
        }

        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            const auto& format = GetParam();
            juce::OwnedArray<juce::PluginDescription> found;
            for (auto* f : manager.getFormats())
                if (f->getName() == format.name)
                    f->findAllTypesForFile (found, format.bundle);

            if (found.isEmpty())
            {
                ADD_FAILURE() << "no plug-in found in " << format.bundle;
                return {};
            }

            juce::String error;
            auto instance = manager.createPluginInstance (*found[0], rate, block, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        // An LV2 plug-in hears parameter changes, and reports restored values back, from its next run,
        // as it does during playback; a VST3 plug-in does both at once.
        static void runOneBlock (juce::AudioPluginInstance& plugin)
        {
            plugin.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
        }

        static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
        {
            for (auto* p : plugin.getParameters())
                if (p->getName (64) == name)
                    return p;
            ADD_FAILURE() << "no parameter " << name;
            return nullptr;
        }
    };

    std::vector<std::vector<float>> testSignal (int channels, int frames, double rate)
    {
        std::vector<std::vector<float>> audio ((size_t) channels, std::vector<float> ((size_t) frames));
        juce::Random random (7);
        for (int i = 0; i < frames; ++i)
        {
            const double swell = 0.05 + 0.9 * std::abs (std::sin (3.141592653589793 * 2.0 * i / rate));
            for (int ch = 0; ch < channels; ++ch)
                audio[(size_t) ch][(size_t) i] = (float) (swell * (0.7 * std::sin (0.05 * i * (ch + 1)) + 0.3 * (random.nextFloat() - 0.5f)));
        }
        return audio;
    }
}

TEST_P (HostedPlugin, ShowsItsNameParametersAndBuses)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Orvane");
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        if (GetParam().keepsParameterOrder)
            EXPECT_EQ (params[i]->getName (64), parameterNames[i]) << "parameter " << i;
        else
            EXPECT_NE (parameterNamed (*plugin, parameterNames[i]), nullptr);
    }

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    auto mono = plugin->getBusesLayout();
    mono.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_EQ (plugin->checkBusesLayoutSupported (mono), GetParam().offersMono);
}

TEST_P (HostedPlugin, LevelsAudioExactlyAsTheLevelerDoes)
{
    struct Row { int channels; double rate; int block; float peakReduction; bool limit; float mix; };
    const Row rows[] { { 2, 48000.0, 512, 0.75f, false, 1.0f }, { 2, 44100.0, 64, 0.95f, true, 0.6f },
                       { 1, 96000.0, 256, 0.6f, false, 1.0f } };

    for (const auto& row : rows)
    {
        if (row.channels == 1 && ! GetParam().offersMono)
            continue;

        auto plugin = load (row.rate, row.block);
        ASSERT_NE (plugin, nullptr);

        if (row.channels == 1)
        {
            auto layout = plugin->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            ASSERT_TRUE (plugin->setBusesLayout (layout));
        }

        parameterNamed (*plugin, "Peak Reduction")->setValueNotifyingHost (row.peakReduction);
        parameterNamed (*plugin, "Comp/Limit")->setValueNotifyingHost (row.limit ? 1.0f : 0.0f);
        parameterNamed (*plugin, "Mix")->setValueNotifyingHost (row.mix);

        plugin->setRateAndBufferSizeDetails (row.rate, row.block);
        plugin->prepareToPlay (row.rate, row.block);

        const int frames = (int) row.rate;
        auto expected = testSignal (row.channels, frames, row.rate);
        const auto input = expected;
        brenn::RealtimeControls controls;
        controls.peakReduction = row.peakReduction;
        controls.limit = row.limit;
        controls.mix = row.mix;
        levelLikeThePlugin (expected, row.rate, controls, row.block);

        juce::AudioBuffer<float> buffer (row.channels, row.block);
        juce::MidiBuffer midi;
        float worst = 0.0f;
        for (int start = 0; start < frames; start += row.block)
        {
            const int n = std::min (row.block, frames - start);
            buffer.setSize (row.channels, n, false, false, true);
            for (int ch = 0; ch < row.channels; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < row.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::abs (buffer.getSample (ch, i) - expected[(size_t) ch][(size_t) (start + i)]));
        }
        plugin->releaseResources();

        EXPECT_LE (worst, 1.0e-6f) << GetParam().name << ", " << row.channels << " channel(s) at " << row.rate;
    }
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const float values[] { 0.71f, 0.2f, 1.0f, 0.0f, 0.33f, 0.6f, 0.0f, 1.0f };
    for (int i = 0; i < 8; ++i)
        parameterNamed (*first, parameterNames[i])->setValueNotifyingHost (values[i]);

    runOneBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);

    for (int i = 0; i < (GetParam().hostOwnsBypass ? 7 : 8); ++i)
        EXPECT_NEAR (parameterNamed (*second, parameterNames[i])->getValue(), values[i], 1.0e-6f)
            << GetParam().name << " " << parameterNames[i];
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });
