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
} // namespace

TEST (Lv2Apply, RendersAFileBitForBitAsTheRendererDoes)
{
    const juce::String lv2apply {ORVANE_LV2APPLY};
    if (lv2apply.isEmpty() || !juce::File (lv2apply).existsAsFile())
        GTEST_SKIP() << "lv2apply (lilv-utils) is not installed";
#if defined (ORVANE_SANITIZED)
    // A sanitized plug-in leaves the sanitizer's runtime to the program that loads it, and lilv's own
    // program has none.
    GTEST_SKIP() << "lv2apply cannot load a sanitized plug-in";
#endif
    ASSERT_TRUE (outputDir.createDirectory());

    const auto lv2Path = juce::File (ORVANE_LV2_BUNDLE).getParentDirectory().getFullPathName();

    for (const auto& variant : lv2entry::variants)
    {
        const auto where = juce::String (variant.name);
        const auto prefix = "ch" + juce::String (variant.numChannels) + "-";
        // Two seconds: level steps from quiet to hot, so the leveler rests, grabs and lets go.
        const auto input = writeFloatWav (lv2test::programme (variant.numChannels, 2 * (int) lv2test::sampleRate),
                                          prefix + "input.wav");
        ASSERT_TRUE (input.existsAsFile()) << where;
        const auto byHost = outputDir.getChildFile (prefix + "lv2apply.wav");
        const auto byRenderer = outputDir.getChildFile (prefix + "orvane-render.wav");
        byHost.deleteFile();
        byRenderer.deleteFile();

        // The host gets the card's numbers; the renderer the normalised values they stand for, given
        // exactly rather than as text to parse.
        juce::String output;
        ASSERT_TRUE (runToEnd ({"env", "LV2_PATH=" + lv2Path, lv2apply, "-i", input.getFullPathName(), "-o",
                                byHost.getFullPathName(), "-c", "peakReduction", "7.5", "-c", "gain", "6.5", "-c",
                                "compLimit", "1", variant.uri},
                               output))
            << where << ": " << output;
        ASSERT_TRUE (runToEnd ({ORVANE_RENDER_PATH, "--peakReduction", "norm:0.75", "--gain", "norm:0.65",
                                "--compLimit", "Limit", input.getFullPathName(), byRenderer.getFullPathName()},
                               output))
            << where << ": " << output;

        const auto hosted = readWav (byHost), rendered = readWav (byRenderer);
        ASSERT_EQ (hosted.getNumChannels(), variant.numChannels) << where;
        ASSERT_EQ (rendered.getNumChannels(), variant.numChannels) << where;
        ASSERT_EQ (hosted.getNumSamples(), rendered.getNumSamples()) << where;
        for (int ch = 0; ch < variant.numChannels; ++ch)
        {
            const int diff = lv2test::firstDifference (hosted.getReadPointer (ch), rendered.getReadPointer (ch),
                                                       hosted.getNumSamples());
            EXPECT_EQ (diff, -1) << where << ", channel " << ch << ", frame " << diff;
        }

        // And it did level: the rendering is no copy of the input.
        const auto original = readWav (input);
        EXPECT_NE (
            lv2test::firstDifference (original.getReadPointer (0), hosted.getReadPointer (0), hosted.getNumSamples()),
            -1);
    }
}
