#include "HostedFormats.h"
#include "processor/FactoryPresets.h"
#include "support/ReferenceLeveler.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
    using Format = HostedFormat;
    const auto& formats = hostedFormats;
    const auto& parameterNames = orvaneParameterNames;

    struct HostedPlugin : ::testing::TestWithParam<Format>
    {
        juce::AudioPluginFormatManager manager;

        // Prepared as a host prepares before it plays. The framework's LV2 host makes a new instance
        // in prepareToPlay and gives it the old one's port values, so a value set before that would be
        // lost, in any LV2 plug-in with control ports.
        std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
        {
            auto plugin = loadHosted (manager, GetParam(), rate, block);
            if (plugin != nullptr)
            {
                plugin->setRateAndBufferSizeDetails (rate, block);
                plugin->prepareToPlay (rate, block);
            }
            return plugin;
        }

        // An LV2 plug-in hears parameter changes, and reports restored values back, from its next run,
        // as it does during playback; a VST3 plug-in does both at once.
        static void runOneBlock (juce::AudioPluginInstance& plugin)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
        }

        static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
        {
            return hostedParameterNamed (plugin, name);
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

    // The LV2 host shows its own bypass (the plug-in's "enabled" port) as a parameter of its own, and a
    // VST3 host the wrapper's program change, with which it picks a factory preset.
    juce::Array<juce::AudioProcessorParameter*> params;
    for (auto* p : plugin->getParameters())
        if ((p != plugin->getBypassParameter() || p->getName (64) == "Master Bypass") && p->getName (64) != "Program")
            params.add (p);
    ASSERT_EQ (params.size(), (int) std::size (parameterNames));
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (64), parameterNames[i]) << "parameter " << i;

    // The key bus is there for hosts that route a side-chain, and off until one does.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // Asked while stopped, as hosts ask: the framework's VST3 host cannot ask a running plug-in, and
    // then turns down any layout of a plug-in with a bus switched off, as the key bus is.
    plugin->releaseResources();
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
            plugin->releaseResources();
            auto layout = plugin->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            ASSERT_TRUE (plugin->setBusesLayout (layout));
            plugin->prepareToPlay (row.rate, row.block);
        }

        parameterNamed (*plugin, "Peak Reduction")->setValueNotifyingHost (row.peakReduction);
        parameterNamed (*plugin, "Comp/Limit")->setValueNotifyingHost (row.limit ? 1.0f : 0.0f);
        parameterNamed (*plugin, "Mix")->setValueNotifyingHost (row.mix);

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
    const float values[] { 0.71f, 0.2f, 1.0f, 0.0f, 0.33f, 0.6f, 0.0f, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f };
    static_assert (std::size (values) == std::size (orvaneParameterNames));
    for (int i = 0; i < (int) std::size (values); ++i)
        parameterNamed (*first, parameterNames[i])->setValueNotifyingHost (values[i]);

    runOneBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);

    for (int i = 0; i < (int) std::size (values); ++i)
        EXPECT_NEAR (parameterNamed (*second, parameterNames[i])->getValue(), values[i], 1.0e-6f)
            << GetParam().name << " " << parameterNames[i];
}

// The host lists the factory presets by name and choosing one sets its values. An LV2 host lists them
// in an order of its own; a VST3 host in the plug-in's.
TEST_P (HostedPlugin, ListsTheFactoryPresetsAndAppliesTheChosenOne)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray expected, listed;
    for (const auto& preset : factoryPresets())
        expected.add (preset.name);
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.add (plugin->getProgramName (i));
    const auto squash = listed.indexOf ("Parallel Squash");
    if (GetParam().speaksPorts)
    {
        expected.sort (true);
        listed.sort (true);
    }
    EXPECT_EQ (listed, expected);

    ASSERT_GE (squash, 0);
    plugin->setCurrentProgram (squash);
    runOneBlock (*plugin);

    // Both formats show Mix and Comp/Limit on the parameter's own 0..1: percent / 100 and the choice.
    const auto& preset = factoryPresets()[(size_t) findFactoryPreset ("Parallel Squash")];
    EXPECT_NEAR (parameterNamed (*plugin, "Mix")->getValue(), preset.mix, 1.0e-6f) << GetParam().name;
    EXPECT_NEAR (parameterNamed (*plugin, "Comp/Limit")->getValue(), preset.compLimit, 1.0e-6f) << GetParam().name;
}

// The VST3 key bus as a host's side-chain routing uses it: switched on, a loud key with Key External
// levels a quiet main input; switched off, or with Key Internal, the detector hears the quiet input and
// the output is what it is with no key at all.
TEST (HostedVst3, ALoudKeyOnTheSideChainBusLevelsAQuietInput)
{
    const auto& vst3 = hostedFormats[0];
    ASSERT_STREQ (vst3.name, "VST3");

    // The main output's level over the second half second, once the leveler has settled, in dB.
    const auto outputLevel = [&] (bool busOn, float key, const char* what)
    {
        juce::AudioPluginFormatManager manager;
        auto plugin = loadHosted (manager, vst3);
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return 0.0;
        EXPECT_EQ (plugin->getBusCount (true), 2) << "a main input and the key";
        if (auto* keyBus = plugin->getBus (true, 1))
        {
            EXPECT_EQ (keyBus->getName(), "Key");
            EXPECT_FALSE (keyBus->isEnabled()) << "off until a host routes to it";
        }

        if (busOn)
        {
            auto layout = plugin->getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE (plugin->setBusesLayout (layout)) << what;
        }
        plugin->prepareToPlay (48000.0, 512);
        hostedParameterNamed (*plugin, "Peak Reduction")->setValueNotifyingHost (0.9f);
        hostedParameterNamed (*plugin, "Key")->setValueNotifyingHost (key);

        const int channels = plugin->getTotalNumInputChannels();
        EXPECT_EQ (channels, busOn ? 4 : 2) << what;
        juce::AudioBuffer<float> buffer (std::max (channels, 2), 512);
        juce::MidiBuffer midi;
        double sum = 0.0;
        for (int block = 0; block < 94; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto x = (float) std::sin (2.0 * 3.141592653589793 * 440.0 * (block * 512 + i) / 48000.0);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, ch < 2 ? 0.003f * x : 0.9f * x);
            }
            plugin->processBlock (buffer, midi);
            if (block >= 47)
                sum += buffer.getRMSLevel (0, 0, 512);
        }
        plugin->releaseResources();
        return 20.0 * std::log10 (sum / 47.0);
    };

    const double alone = outputLevel (false, 0.0f, "no key");
    struct Row { const char* what; bool busOn; float key; bool levels; };
    const Row rows[] { { "key bus on, External", true, 1.0f, true },
                       { "key bus on, Internal", true, 0.0f, false },
                       { "key bus off, External", false, 1.0f, false } };
    for (const auto& row : rows)
    {
        const double change = outputLevel (row.busOn, row.key, row.what) - alone;
        if (row.levels)
            EXPECT_LT (change, -3.0) << row.what;
        else
            EXPECT_NEAR (change, 0.0, 1.0e-6) << row.what;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });
