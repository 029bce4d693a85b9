#include "formats/Lv2TestHost.h"

#include "processor/lv2/Lv2Variants.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

// lilv's own command-line host, which offers a plug-in no feature at all and runs it one frame at a
// time, renders a file exactly as our renderer does with the same settings.
namespace
{
const juce::File outputDir {ORVANE_TEST_OUTPUT_DIR "/lv2apply"};

juce::File writeFloatWav (const juce::AudioBuffer<float>& audio, const juce::String& name)
{
    auto file = outputDir.getChildFile (name);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), lv2test::sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return {};
    return file;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    EXPECT_TRUE (reader->usesFloatingPointData) << file.getFullPathName();
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Runs a program to its end; its output, or the reason it failed.
bool runToEnd (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;
    if (!process.start (command))
    {
        output = "could not start " + command[0];
        return false;
    }
    output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}

// Why lv2apply cannot run here, or empty when it can.
juce::String whyNoLv2apply()
{
    const juce::String lv2apply {ORVANE_LV2APPLY};
    if (lv2apply.isEmpty() || !juce::File (lv2apply).existsAsFile())
        return "lv2apply (lilv-utils) is not installed";
#if defined (ORVANE_SANITIZED)
    // A sanitized plug-in leaves the sanitizer's runtime to the program that loads it, and lilv's own
    // program has none.
    return "lv2apply cannot load a sanitized plug-in";
#endif
    return {};
}

// lilv's host on one of the bundle's plug-ins, with the settings both tests use.
juce::StringArray lv2applyCommand (const juce::String& lv2Path, const juce::File& in, const juce::File& out,
                                   const char* keyChoice, const char* uri)
{
    return {"env", "LV2_PATH=" + lv2Path, ORVANE_LV2APPLY, "-i", in.getFullPathName(), "-o", out.getFullPathName(),
            "-c", "peakReduction", "7.5", "-c", "gain", "6.5", "-c", "compLimit", "1", "-c", "key", keyChoice, uri};
}
} // namespace

TEST (Lv2Apply, RendersAFileBitForBitAsTheRendererDoes)
{
    if (const auto why = whyNoLv2apply(); why.isNotEmpty())
        GTEST_SKIP() << why;
    ASSERT_TRUE (outputDir.createDirectory());

    const auto lv2Path = juce::File (ORVANE_LV2_BUNDLE).getParentDirectory().getFullPathName();

    for (const auto& variant : lv2entry::variants)
    {
        const auto where = juce::String (variant.name);
        const auto prefix = "ch" + juce::String (variant.numChannels) + "k" + juce::String (variant.numKeyChannels) + "-";
        // Two seconds: level steps from quiet to hot, so the leveler rests, grabs and lets go. lv2apply
        // feeds a file's channels to the audio inputs in port order, the key's after the main ones; the
        // renderer takes the key as a file of its own. Keyed, the main input is quiet and the key hot.
        const int frames = 2 * (int) lv2test::sampleRate;
        auto main = lv2test::programme (variant.numChannels, frames);
        if (variant.numKeyChannels > 0)
            main.applyGain (0.05f);
        const auto key = lv2test::programme (variant.numKeyChannels, frames);
        juce::AudioBuffer<float> ports (variant.numChannels + variant.numKeyChannels, frames);
        for (int ch = 0; ch < ports.getNumChannels(); ++ch)
            ports.copyFrom (ch, 0, ch < variant.numChannels ? main : key, ch % variant.numChannels, 0, frames);

        const auto input = writeFloatWav (main, prefix + "input.wav");
        const auto hostInput = writeFloatWav (ports, prefix + "ports.wav");
        const auto keyFile = writeFloatWav (key, prefix + "key.wav");
        ASSERT_TRUE (input.existsAsFile() && hostInput.existsAsFile()) << where;
        const auto byHost = outputDir.getChildFile (prefix + "lv2apply.wav");
        const auto byRenderer = outputDir.getChildFile (prefix + "orvane-render.wav");
        for (const auto& f : {byHost, byRenderer})
            f.deleteFile();

        // The host gets the card's numbers; the renderer the normalised values they stand for, given
        // exactly rather than as text to parse.
        const auto applied = [&] (const juce::File& out, const char* keyChoice)
        {
            return lv2applyCommand (lv2Path, hostInput, out, keyChoice, variant.uri);
        };
        juce::StringArray rendered {ORVANE_RENDER_PATH, "--peakReduction", "norm:0.75", "--gain", "norm:0.65",
                                    "--compLimit", "Limit"};
        if (variant.numKeyChannels > 0)
            rendered.addArray ({"--key", keyFile.getFullPathName()});
        rendered.addArray ({input.getFullPathName(), byRenderer.getFullPathName()});

        juce::String output;
        ASSERT_TRUE (runToEnd (applied (byHost, variant.numKeyChannels > 0 ? "1" : "0"), output)) << where << ": " << output;
        ASSERT_TRUE (runToEnd (rendered, output)) << where << ": " << output;

        const auto hosted = readWav (byHost), renderedAudio = readWav (byRenderer);
        ASSERT_EQ (hosted.getNumChannels(), variant.numChannels) << where;
        ASSERT_EQ (renderedAudio.getNumChannels(), variant.numChannels) << where;
        ASSERT_EQ (hosted.getNumSamples(), renderedAudio.getNumSamples()) << where;
        for (int ch = 0; ch < variant.numChannels; ++ch)
        {
            const int diff = lv2test::firstDifference (hosted.getReadPointer (ch), renderedAudio.getReadPointer (ch),
                                                       hosted.getNumSamples());
            EXPECT_EQ (diff, -1) << where << ", channel " << ch << ", frame " << diff;
        }

        // And it did level: the rendering is no copy of the input.
        EXPECT_NE (lv2test::firstDifference (main.getReadPointer (0), hosted.getReadPointer (0), hosted.getNumSamples()),
                   -1);

    }
}

// The side-chain variant through lilv's host: a file's third and fourth channels are the key, and a hot
// key levels the quiet main input far more with Key External than the quiet input levels itself.
TEST (Lv2Apply, TheSideChainVariantsKeyLevelsAQuietInput)
{
    if (const auto why = whyNoLv2apply(); why.isNotEmpty())
        GTEST_SKIP() << why;
    ASSERT_TRUE (outputDir.createDirectory());
    const auto lv2Path = juce::File (ORVANE_LV2_BUNDLE).getParentDirectory().getFullPathName();
    const auto& sidechain = lv2entry::variants[2];
    ASSERT_EQ (sidechain.numKeyChannels, 2);

    const int frames = 2 * (int) lv2test::sampleRate;
    const auto hot = lv2test::programme (2, frames);
    juce::AudioBuffer<float> ports (4, frames);
    for (int ch = 0; ch < 4; ++ch)
        ports.copyFrom (ch, 0, hot, ch % 2, 0, frames);
    ports.applyGain (0, 0, frames, 0.05f);
    ports.applyGain (1, 0, frames, 0.05f);
    const auto input = writeFloatWav (ports, "keyed-ports.wav");
    ASSERT_TRUE (input.existsAsFile());

    const auto render = [&] (const char* keyChoice)
    {
        const auto out = outputDir.getChildFile (juce::String ("keyed-") + keyChoice + ".wav");
        out.deleteFile();
        juce::String said;
        EXPECT_TRUE (runToEnd (lv2applyCommand (lv2Path, input, out, keyChoice, sidechain.uri), said)) << said;
        return readWav (out);
    };
    const auto keyed = render ("1"), unkeyed = render ("0");
    ASSERT_EQ (keyed.getNumSamples(), frames);
    ASSERT_EQ (unkeyed.getNumSamples(), frames);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (keyed.getRMSLevel (ch, 0, frames), 0.9f * unkeyed.getRMSLevel (ch, 0, frames)) << "channel " << ch;
}
