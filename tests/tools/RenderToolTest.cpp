/*
 * Tests the offline render tool in two ways: in process, through renderFile, parseParameterValue
 * and parseRenderCommandLine, and as a child process through run. The fixture gives each test a
 * fresh scratch folder and writes WAVs whose level swings, so the leveler has gain reduction to
 * report. Rendered samples are compared against levelLikeThePlugin, against the processor run one
 * frame at a time, or against each other bit for bit. Error cases check the exit code, a fragment
 * of the message, and that no output or partial file remains. RenderKeyTest adds plain sine files
 * for the key-input cases.
 */
#include "ParameterValueParser.h"
#include "RenderJob.h"
#include "support/ReferenceLeveler.h"
#include "processor/ParameterIDs.h"
#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "processor/UserPresets.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace
{
    // A scratch folder with test files written as a user's recordings would be.
    struct RenderToolTest : ::testing::Test
    {
        juce::TemporaryFile scratch;
        juce::File dir;

        void SetUp() override
        {
            dir = scratch.getFile();
            dir.createDirectory();
        }

        void TearDown() override { dir.deleteRecursively(); }

        // Any earlier file of the same name is deleted first, because createOutputStream would
        // append to it.
        juce::File writeWav (const juce::String& name, int channels, double rate, int frames, int bits = 32)
        {
            auto file = dir.getChildFile (name);
            file.deleteFile();
            juce::AudioBuffer<float> audio (channels, frames);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < frames; ++i)
                {
                    // A tone whose level swings up and down, so the leveler has work to do.
                    const double swell = 0.1 + 0.8 * (0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * 1.5 * i / rate));
                    // The swell cycles 1.5 times a second between 0.1 and 0.9, and channel 1 plays
                    // 110 Hz above channel 0, so stereo channels differ.
                    audio.setSample (ch, i, (float) (swell * std::sin (2.0 * 3.141592653589793 * (440.0 + 110.0 * ch) * i / rate)));
                }

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
            return file;
        }

        // Expects a readable WAV; when rate is given it receives the file's sample rate.
        static juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
            if (rate != nullptr)
                *rate = reader->sampleRate;
            return audio;
        }
    };

    // Puts the tool's path before args and collects standard output and standard error together.
    // It waits up to 60 seconds and returns the exit code, or -1 when the process could not start.
    int run (const juce::StringArray& args, juce::String* output = nullptr)
    {
        juce::ChildProcess child;
        juce::StringArray command { ORVANE_RENDER_PATH };
        command.addArray (args);
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        const auto text = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        if (output != nullptr)
            *output = text;
        return (int) child.getExitCode();
    }
}

TEST (RenderValueParsing, ReadsValueTextsNormalisedValuesAndRefusesTheRest)
{
    // A whole processor is built for its parameter tree, since each parse is judged by the text
    // the parameter shows for the parsed value.
    BrimwoldAudioProcessor processor;
    auto& tree = processor.getParameterTree();

    struct Row { const char* id; const char* typed; const char* shownAfter; };
    // Each row pairs a typed value with the text shown after parsing. Surrounding spaces are
    // trimmed, lower-case names and units are accepted, and norm: takes a normalised value (gain
    // norm:0.2 shows 2.0). Values settle on the parameter's step, so 6.54 shows as 6.5.
    const Row accepted[] {
        { "gain", "6.5", "6.5" }, { "gain", "10", "10" }, { "peakReduction", " 0 ", "0.0" },
        { "compLimit", "Limit", "Limit" }, { "compLimit", "comp", "Comp" }, { "meter", "Output", "Output" },
        { "mix", "50 %", "50 %" }, { "mix", "75", "75 %" }, { "hfEmphasis", "25", "25" },
        { "power", "Off", "Off" }, { "gain", "norm:0.2", "2.0" }, { "gain", "6.54", "6.5" },
        { "detectorHighPass", "120", "120 Hz" }, { "detectorHighPass", "120 Hz", "120 Hz" },
        { "detectorHighPass", "60hz", "60 Hz" }, { "detectorHighPass", "off", "Off" },
        { "stereoLink", "Dual Mono", "Dual Mono" }, { "stereoLink", "linked", "Linked" },
        { "key", "External", "External" }, { "keyListen", "On", "On" },
    };
    for (const auto& row : accepted)
    {
        auto* p = tree.getParameter (row.id);
        const auto parsed = parseParameterValue (*p, row.typed);
        ASSERT_TRUE (parsed.normalised.has_value()) << row.id << " " << row.typed << ": " << parsed.error;
        EXPECT_EQ (p->getText (*parsed.normalised, 0), row.shownAfter) << row.id << " " << row.typed;
    }

    // Refused values include out-of-range numbers, unknown names, normalised values above 1 and
    // empty text. For detectorHighPass, 100, 12 and 1200 Hz are refused while 60 and 120 pass.
    const Row refused[] {
        { "gain", "11", "" }, { "gain", "-1", "" }, { "mix", "120 %", "" }, { "compLimit", "Loud", "" },
        { "gain", "abc", "" }, { "gain", "norm:1.5", "" }, { "gain", "norm:x", "" }, { "meter", "2", "" },
        { "gain", "", "" }, { "detectorHighPass", "100", "" }, { "detectorHighPass", "12", "" },
        { "detectorHighPass", "1200 Hz", "" }, { "stereoLink", "Stereo", "" },
    };
    for (const auto& row : refused)
    {
        const auto parsed = parseParameterValue (*tree.getParameter (row.id), row.typed);
        // A refusal must carry a message as well as lacking a value.
        EXPECT_FALSE (parsed.normalised.has_value()) << row.id << " \"" << row.typed << "\"";
        EXPECT_TRUE (parsed.error.isNotEmpty()) << row.id << " \"" << row.typed << "\"";
    }
}

TEST_F (RenderToolTest, OutputIsTheLevelersMathsToFloatPrecision)
{
    struct Row { int channels; double rate; int block; const char* peak; const char* mode; };
    // Each input is one second long, since its frame count equals its rate. Both modes are tried,
    // with blocks from 64 to 4096.
    const Row rows[] { { 2, 48000.0, 512, "norm:0.7", "Comp" }, { 1, 44100.0, 64, "norm:0.9", "Limit" },
                       { 2, 96000.0, 4096, "norm:0.5", "Limit" } };

    for (const auto& row : rows)
    {
        const auto input = writeWav ("in.wav", row.channels, row.rate, (int) row.rate);
        RenderJob job;
        job.input = input;
        job.output = dir.getChildFile ("out.wav");
        job.blockSize = row.block;
        // Settings are passed as text, here as normalised values, in the same form the command
        // line takes.
        job.settings = { { "peakReduction", row.peak }, { "compLimit", row.mode }, { "mix", "norm:0.8" } };

        const auto result = renderFile (job);
        ASSERT_TRUE (result.ok) << result.error;
        // Reduction is reported in negative dB, so the peak must be below -1 dB and deeper than
        // the mean.
        EXPECT_LT (result.peakGainReductionDb, -1.0);
        EXPECT_LT (result.peakGainReductionDb, result.meanGainReductionDb);

        double rate = 0.0;
        const auto rendered = read (job.output, &rate);
        EXPECT_EQ (rate, row.rate);
        ASSERT_EQ (rendered.getNumChannels(), row.channels);

        brenn::RealtimeControls controls;
        // The reference takes the number after the colon, so norm:0.7 becomes 0.7. mix goes
        // through float as 0.8f, the precision a normalised parameter value holds.
        controls.peakReduction = (double) juce::String (row.peak).fromFirstOccurrenceOf (":", false, false).getFloatValue();
        controls.limit = juce::String (row.mode) == "Limit";
        controls.mix = (double) 0.8f;
        const auto original = read (input);
        std::vector<std::vector<float>> expected;
        for (int ch = 0; ch < row.channels; ++ch)
            expected.emplace_back (original.getReadPointer (ch), original.getReadPointer (ch) + original.getNumSamples());
        // The reference hands over the controls at the job's block size, so any difference lies in
        // the renderer's path.
        levelLikeThePlugin (expected, row.rate, controls, row.block);

        float worst = 0.0f;
        for (int ch = 0; ch < row.channels; ++ch)
            for (int i = 0; i < original.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (rendered.getSample (ch, i) - expected[(size_t) ch][(size_t) i]));
        // The bound is below the float spacing near 1.0, about 1.19e-7, so samples must agree to
        // within rounding.
        EXPECT_LE (worst, 1.0e-7f) << row.channels << " channel(s) at " << row.rate;
    }
}

// The figures are the file's: every frame counts, whatever block size the file is cut into. The
// reference reads the meter feed after blocks of one frame, a path of its own through the processor.
TEST_F (RenderToolTest, GainReductionFiguresAreTheFilesWhateverTheBlockSize)
{
    const auto input = writeWav ("in.wav", 2, 48000.0, 24000);

    BrimwoldAudioProcessor reference;
    // These normalised values mirror the job settings below: norm:0.8 for peakReduction and Limit
    // for compLimit.
    reference.getParameterTree().getParameter ("peakReduction")->setValueNotifyingHost (0.8f);
    reference.getParameterTree().getParameter ("compLimit")->setValueNotifyingHost (1.0f);
    // A block size of 1 matches the one-frame buffer processed below.
    reference.prepareToPlay (48000.0, 1);
    const auto original = read (input);
    juce::AudioBuffer<float> frame (2, 1);
    juce::MidiBuffer midi;
    double deepest = 0.0, sum = 0.0;
    for (int i = 0; i < original.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            frame.setSample (ch, 0, original.getSample (ch, i));
        reference.processBlock (frame, midi);
        // The meter is read after every frame, so deepest and sum include each frame's reduction;
        // the mean below divides by all 24000 frames.
        const double gainDb = reference.getFeed().gainReductionDb.load();
        deepest = std::min (deepest, gainDb);
        sum += gainDb;
    }
    ASSERT_LT (deepest, -1.0) << "the file should make the leveler work";

    // For example, 8192 cuts the 24000 frames into 8192, 8192 and 7616, and 7 leaves a last block
    // of 4.
    for (const int block : { 1, 7, 64, 512, 8192 })
    {
        RenderJob job;
        job.input = input;
        job.output = dir.getChildFile ("out.wav");
        job.blockSize = block;
        job.settings = { { "peakReduction", "norm:0.8" }, { "compLimit", "Limit" } };

        const auto result = renderFile (job);
        ASSERT_TRUE (result.ok) << result.error;
        // The figures must match the frame-by-frame ones to within 1e-6 dB at every block size.
        EXPECT_NEAR (result.peakGainReductionDb, deepest, 1.0e-6) << "block " << block;
        EXPECT_NEAR (result.meanGainReductionDb, sum / original.getNumSamples(), 1.0e-6) << "block " << block;
    }
}

TEST_F (RenderToolTest, CommandLineReportsGainReductionAndWritesFloatWav)
{
    // The 16-bit input checks that the output is 32-bit float regardless of the input's depth.
    const auto input = writeWav ("in.wav", 2, 48000.0, 48000, 16);
    const auto output = dir.getChildFile ("out.wav");
    juce::String text;
    ASSERT_EQ (run ({ "--peakReduction", "8", "--compLimit", "Limit", "--block", "256", input.getFullPathName(),
                      output.getFullPathName() }, &text), 0) << text;
    // The minus sign after each label checks that the reported reduction is negative.
    EXPECT_TRUE (text.contains ("peak gain reduction: -")) << text;
    EXPECT_TRUE (text.contains ("mean gain reduction: -")) << text;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The output keeps the input's 48000 frames.
    EXPECT_EQ (reader->lengthInSamples, 48000);
}

TEST_F (RenderToolTest, BadInputFailsClearlyAndLeavesNoOutputBehind)
{
    const auto stereo = writeWav ("stereo.wav", 2, 48000.0, 4800).getFullPathName();
    const auto surround = writeWav ("six.wav", 6, 48000.0, 4800).getFullPathName();
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("these are words, not audio");
    const auto missing = dir.getChildFile ("missing.wav").getFullPathName();

    struct Row { juce::StringArray args; const char* says; };
    // Each row gives the arguments before the output path and a fragment the tool's message must
    // contain.
    const Row rows[] {
        { { missing }, "no such file" },
        { { text.getFullPathName() }, "not an audio file" },
        { { surround }, "6 channels" },
        { { "--loudness", "5", stereo }, "unknown parameter" },
        { { "--gain", "12", stereo }, "out of range" },
        { { "--mix", "norm:2", stereo }, "out of range" },
        { { "--compLimit", "Loud", stereo }, "none of its values" },
        { { "--block", "0", stereo }, "--block" },
        { { "--bits", "12", stereo }, "--bits" },
        { { "--preset", "Loudest Ever", stereo }, "no preset or preset file \"Loudest Ever\"" },
        { { "--preset", text.getFullPathName(), stereo }, "damaged or cut short" },
    };

    const auto output = dir.getChildFile ("out.wav");
    for (const auto& row : rows)
    {
        auto args = row.args;
        // The output path goes last, as on a real command line.
        args.add (output.getFullPathName());
        juce::String said;
        EXPECT_NE (run (args, &said), 0) << args.joinIntoString (" ");
        EXPECT_TRUE (said.contains (row.says)) << args.joinIntoString (" ") << " said: " << said;
        EXPECT_FALSE (output.exists()) << args.joinIntoString (" ");
        // No file matching the partial-name pattern may be left behind either.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.partial-*").size(), 0);
    }
}

// A preset by name, the same preset saved as a file, and its values typed one by one all render the
// same samples; settings after the preset change it further.
TEST_F (RenderToolTest, PresetByNameOrFileRendersAsItsValuesDo)
{
    const auto input = writeWav ("in.wav", 2, 48000.0, 24000);
    // The index is used directly, so this preset must exist among the factory presets.
    const auto& preset = factoryPresets()[(size_t) findFactoryPreset ("Parallel Squash")];

    BrimwoldAudioProcessor saver;
    // The preset is applied to a processor and its state is saved as a user preset, giving a file
    // form of the same values.
    applyParameterValues (saver.getParameterTree(), preset.values());
    UserPresets store (dir.getChildFile ("presets"));
    ASSERT_TRUE (store.save ("Squash Copy", *saver.createStateXml()).wasOk());

    // Runs the tool on the shared input with the output name appended and reads the result back. A
    // failed run is recorded along with what the tool said.
    const auto render = [&] (juce::StringArray args, const juce::String& name)
    {
        const auto output = dir.getChildFile (name);
        args.addArray ({ input.getFullPathName(), output.getFullPathName() });
        juce::String said;
        EXPECT_EQ (run (args, &said), 0) << args.joinIntoString (" ") << ": " << said;
        return read (output);
    };

    juce::StringArray typed;
    for (const auto& [id, value] : preset.values())
        typed.addArray ({ "--" + id, "norm:" + juce::String (value, 9) });

    // The name is typed in lower case, so this checks that lookup by name ignores case.
    const auto byName = render ({ "--preset", "parallel squash" }, "name.wav");
    const auto byFile = render ({ "--preset", store.fileOf ("Squash Copy").getFullPathName() }, "file.wav");
    const auto byValues = render (typed, "values.wav");
    // --mix after the preset overrides it, so these samples must differ from the preset's.
    const auto changed = render ({ "--preset", "Parallel Squash", "--mix", "100" }, "changed.wav");

    // memcmp compares bit patterns, so no rounding difference is tolerated.
    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE (same (byName, byValues));
    EXPECT_TRUE (same (byFile, byValues));
    EXPECT_FALSE (same (changed, byValues));
}

TEST_F (RenderToolTest, ListsTheFactoryPresetsByName)
{
    EXPECT_EQ (parseRenderCommandLine ({ "--preset", "", "in.wav", "out.wav" }).error, "--preset needs a name or a file");

    juce::String said;
    ASSERT_EQ (run ({ "--list-presets" }, &said), 0);
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (said.contains (preset.name)) << preset.name;
}

namespace
{
    // A quiet input and a loud key beside it, as long and at the same rate unless a case says otherwise.
    struct RenderKeyTest : RenderToolTest
    {
        // Writes a steady 330 Hz sine with the given peak in 32-bit WAV. With no swell, its level
        // depends on peak alone.
        juce::File writeSine (const juce::String& name, int channels, double rate, int frames, float peak)
        {
            auto file = dir.getChildFile (name);
            file.deleteFile();
            juce::AudioBuffer<float> audio (channels, frames);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < frames; ++i)
                    audio.setSample (ch, i, peak * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * i / rate));
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
            return file;
        }

        // The peak gain reduction the renderer reports, in dB (0 or negative).
        static double peakReduction (const juce::String& said)
        {
            // Returns the number that follows the label in the tool's output.
            return said.fromFirstOccurrenceOf ("peak gain reduction: ", false, false).getDoubleValue();
        }
    };
}

TEST_F (RenderKeyTest, AKeyFileIsReadUnderTheInputsRulesAndRefusedClearlyOtherwise)
{
    const auto input = writeSine ("in.wav", 2, 48000.0, 4800, 0.1f).getFullPathName();
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("these are words, not audio");

    struct Row { juce::String key; const char* says; };
    // Each key is refused for one reason: missing, not audio, 6 channels, 44100 Hz against 48000,
    // or 4000 and 5000 frames against 4800.
    const Row rows[] {
        { dir.getChildFile ("missing.wav").getFullPathName(), "cannot read the key " },
        { text.getFullPathName(), "is not an audio file this tool reads" },
        { writeSine ("six.wav", 6, 48000.0, 4800, 0.5f).getFullPathName(), "has 6 channels" },
        { writeSine ("rate.wav", 2, 44100.0, 4800, 0.5f).getFullPathName(), "is at 44100 Hz and the input at 48000 Hz" },
        { writeSine ("short.wav", 2, 48000.0, 4000, 0.5f).getFullPathName(), "is 4000 frames long and the input 4800" },
        { writeSine ("long.wav", 1, 48000.0, 5000, 0.5f).getFullPathName(), "is 5000 frames long and the input 4800" },
    };

    const auto output = dir.getChildFile ("out.wav");
    for (const auto& row : rows)
    {
        const juce::StringArray args { "--key", row.key, input, output.getFullPathName() };
        juce::String said;
        EXPECT_NE (run (args, &said), 0) << row.key;
        EXPECT_TRUE (said.contains (row.says)) << row.key << " said: " << said;
        // The message must name the key's own path as well as the reason.
        EXPECT_TRUE (said.contains (row.key)) << "the message names the key: " << said;
        EXPECT_FALSE (output.exists()) << row.key;
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.partial-*").size(), 0);
    }
}

// Naming a key file means the detector should hear it: a loud key levels a quiet input as far as the
// loud signal itself would be levelled; --key Internal after it sets Key back, and the key is ignored.
// A mono key beside a stereo input, or a stereo key beside a mono one, keys every channel.
TEST_F (RenderKeyTest, AKeyFileSetsKeyExternalAndLevelsAQuietInput)
{
    struct Row { int inputChannels; int keyChannels; bool internalAfter; bool levels; };
    // Each row gives input and key channel counts, whether --key Internal follows, and whether
    // leveling is expected.
    const Row rows[] { { 2, 2, false, true }, { 2, 1, false, true }, { 1, 2, false, true }, { 2, 2, true, false } };

    for (const auto& row : rows)
    {
        const auto where = juce::String (row.inputChannels) + " channel(s) keyed by " + juce::String (row.keyChannels)
                           + (row.internalAfter ? ", then --key Internal" : "");
        // The 0.003 input is quiet and the 0.9 key is loud, so deep reduction in the first three
        // rows can come only from the key.
        const auto input = writeSine ("quiet.wav", row.inputChannels, 48000.0, 48000, 0.003f);
        const auto key = writeSine ("loud.wav", row.keyChannels, 48000.0, 48000, 0.9f);
        const auto output = dir.getChildFile ("out.wav");

        juce::StringArray args { "--peakReduction", "9", "--key", key.getFullPathName() };
        if (row.internalAfter)
            args.addArray ({ "--key", "Internal" });
        args.addArray ({ input.getFullPathName(), output.getFullPathName() });
        juce::String said;
        ASSERT_EQ (run (args, &said), 0) << where << ": " << said;
        // The output keeps the input's channel count whatever the key has.
        EXPECT_EQ (read (output).getNumChannels(), row.inputChannels) << where << ": the key is no output";

        if (row.levels)
            EXPECT_LT (peakReduction (said), -3.0) << where << ": " << said;
        else
            EXPECT_GT (peakReduction (said), -0.5) << where << ": " << said;
    }
}

// Key External with no key file to hear renders (the detector hears the input, as Internal) and says so.
TEST_F (RenderKeyTest, KeyExternalWithoutAKeyFileSaysTheDetectorHearsTheInput)
{
    const auto input = writeSine ("in.wav", 2, 48000.0, 4800, 0.5f);
    const auto output = dir.getChildFile ("out.wav");
    juce::String said;
    // External without a key file still renders, and the tool reports that no key file was given.
    ASSERT_EQ (run ({ "--key", "External", input.getFullPathName(), output.getFullPathName() }, &said), 0) << said;
    EXPECT_TRUE (said.contains ("no key file was given")) << said;
    EXPECT_TRUE (output.existsAsFile());

    // A plain run without --key must print no note at all.
    ASSERT_EQ (run ({ input.getFullPathName(), output.getFullPathName() }, &said), 0) << said;
    EXPECT_FALSE (said.contains ("note:")) << said;
}
