/*
 * Runs the render tool and the flac command as child processes to hold the tool's FLAC reading and
 * writing to exact sample equality with WAV. The fixture makes a fresh scratch folder for each
 * test and writes a synthetic WAV into it. It reads WAVs back for a comparison with no tolerance.
 * Tests that need the flac command skip when it is missing, and the error test adds its
 * truncated-file case only when the command is present. Every child goes through runTool, which
 * returns the exit code, or -1 when the process could not start.
 */
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// FLAC in the renderer, held to the reference tool's own encoder and decoder: a FLAC file must render
// exactly as the WAV it was made from, and a FLAC the renderer writes must decode to exactly the WAV
// it writes with the same settings.
namespace
{
    // Standard output and standard error come back as one text, read to its end before the wait of
    // up to 60 seconds. The text is stored only when the caller asked for it.
    int runTool (const juce::StringArray& command, juce::String* output = nullptr)
    {
        juce::ChildProcess child;
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        const auto text = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        if (output != nullptr)
            *output = text;
        return (int) child.getExitCode();
    }

    int render (juce::StringArray args, juce::String* output = nullptr)
    {
        // The tool's path comes from a build-time macro; putting it first turns the arguments into
        // a full command.
        args.insert (0, ORVANE_RENDER_PATH);
        return runTool (args, output);
    }

    // The command counts as present only when its version query exits with 0. A start failure
    // gives -1, which also reads as absent.
    bool haveFlacTool() { return runTool ({ "flac", "--version" }) == 0; }

    struct RenderFlacTest : ::testing::Test
    {
        // The temporary file's path is used as a folder; TearDown removes the folder with
        // everything in it.
        juce::TemporaryFile scratch;
        juce::File dir;

        void SetUp() override
        {
            dir = scratch.getFile();
            dir.createDirectory();
        }

        void TearDown() override { dir.deleteRecursively(); }

        juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

        // A swelling two-tone signal with an odd length, so the blocks and FLAC's frames never line up.
        juce::File writeWav (const char* name, int channels, int bits, double rate = 44100.0, int frames = 30001)
        {
            // The default of 30001 frames is not a multiple of 100, 4096 or 7. For example, 30001
            // = 7 × 4285 + 6, so the last block is partial.
            auto file = dir.getChildFile (name);
            juce::AudioBuffer<float> audio (channels, frames);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < frames; ++i)
                {
                    // The swell moves between 0.1 and 0.9 twice a second, keeping the leveler's
                    // gain moving. Channel 1 sits 97 Hz above channel 0.
                    const double swell = 0.1 + 0.8 * (0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * 2.0 * i / rate));
                    audio.setSample (ch, i, (float) (swell * std::sin (2.0 * 3.141592653589793 * (330.0 + 97.0 * ch) * i / rate)));
                }
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
            return file;
        }

        static juce::AudioBuffer<float> readWav (const juce::String& file, unsigned int* bits = nullptr)
        {
            juce::WavAudioFormat wav;
            // An unreadable file gives an empty buffer, so a missing render fails the
            // channel-count assertion instead of dereferencing null.
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (file).createInputStream().release(), true));
            if (reader == nullptr)
                return {};
            juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
            if (bits != nullptr)
                *bits = reader->bitsPerSample;
            return audio;
        }

        static void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const juce::String& what)
        {
            // ASSERT returns only from this helper, so the calling test moves on to its next row.
            // The count of differing samples shows how large a mismatch is.
            ASSERT_EQ (a.getNumChannels(), b.getNumChannels()) << what;
            ASSERT_EQ (a.getNumSamples(), b.getNumSamples()) << what;
            int differing = 0;
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    differing += juce::exactlyEqual (a.getSample (ch, i), b.getSample (ch, i)) ? 0 : 1;
            EXPECT_EQ (differing, 0) << what;
        }
    };
}

TEST_F (RenderFlacTest, AFlacFileRendersExactlyAsTheWavItWasMadeFrom)
{
    if (! haveFlacTool())
        GTEST_SKIP() << "the flac command is not installed";

    struct Row { int channels; int bits; const char* block; };
    // The rows cover mono and stereo, 16 and 24 bits, and tiny, odd and large block sizes.
    const Row rows[] { { 2, 16, "100" }, { 1, 24, "4096" }, { 2, 24, "7" } };
    for (const auto& row : rows)
    {
        const juce::String what = juce::String (row.channels) + " channel(s), " + juce::String (row.bits) + " bits, block " + row.block;
        writeWav ("in.wav", row.channels, row.bits);
        // The FLAC is encoded from the same WAV, so the two renders below can differ only through
        // how the renderer reads FLAC.
        ASSERT_EQ (runTool ({ "flac", "--silent", "--force", "-o", path ("in.flac"), path ("in.wav") }), 0) << what;

        juce::String said;
        // Both renders use the same settings and block size; on failure the tool's own output is
        // shown.
        ASSERT_EQ (render ({ "--peakReduction", "8", "--block", row.block, path ("in.wav"), path ("from-wav.wav") }, &said), 0) << said;
        ASSERT_EQ (render ({ "--peakReduction", "8", "--block", row.block, path ("in.flac"), path ("from-flac.wav") }, &said), 0) << said;
        expectIdentical (readWav (path ("from-wav.wav")), readWav (path ("from-flac.wav")), what);
    }
}

TEST_F (RenderFlacTest, AFlacItWritesDecodesToTheWavItWritesWithTheSameBits)
{
    if (! haveFlacTool())
        GTEST_SKIP() << "the flac command is not installed";

    writeWav ("in.wav", 2, 24, 48000.0);
    struct Row { juce::StringArray format; const char* bits; };
    // No --bits with FLAC means 24; an output named .flac is FLAC without --format.
    const Row rows[] { { { "--format", "flac" }, "24" }, { { "--format", "flac", "--bits", "16" }, "16" }, { {}, "24" } };
    for (const auto& row : rows)
    {
        const auto what = row.format.joinIntoString (" ");
        auto args = row.format;
        // The same processing settings go to the FLAC render here and to the WAV render below, so
        // only the container and the requested bits differ.
        args.addArray ({ "--compLimit", "Limit", "--peakReduction", "9", path ("in.wav"), path ("out.flac") });
        juce::String said;
        ASSERT_EQ (render (args, &said), 0) << what << ": " << said;
        ASSERT_EQ (render ({ "--compLimit", "Limit", "--peakReduction", "9", "--bits", row.bits, path ("in.wav"), path ("out.wav") }, &said), 0) << said;

        // The flac command checks that the stream is sound before it is decoded for comparison.
        ASSERT_EQ (runTool ({ "flac", "--silent", "--test", path ("out.flac") }, &said), 0) << what << ": " << said;
        ASSERT_EQ (runTool ({ "flac", "--silent", "--force", "--decode", "-o", path ("decoded.wav"), path ("out.flac") }, &said), 0) << said;
        unsigned int bits = 0;
        const auto decoded = readWav (path ("decoded.wav"), &bits);
        // The decoded depth must match the row: 24 wherever no --bits was given.
        EXPECT_EQ (juce::String (bits), row.bits) << what;
        expectIdentical (decoded, readWav (path ("out.wav")), what);
    }
}

TEST_F (RenderFlacTest, BadFlacUseFailsClearlyAndLeavesNoOutputBehind)
{
    const auto wav = writeWav ("in.wav", 2, 16);
    // The file starts with the FLAC signature but holds nothing else, so it gets past a signature
    // check yet has no stream to read.
    dir.getChildFile ("junk.flac").replaceWithText ("fLaC and then no stream information at all");

    struct Row { juce::StringArray args; const char* says; };
    std::vector<Row> rows {
        { { "--format", "ogg", wav.getFullPathName() }, "--format takes wav or flac" },
        { { "--format", "flac", "--bits", "32", wav.getFullPathName() }, "whole numbers" },
        { { path ("junk.flac") }, "not an audio file" },
    };
    if (haveFlacTool())
    {
        // A file cut short, as an interrupted copy leaves it: its header promises more than is there.
        ASSERT_EQ (runTool ({ "flac", "--silent", "--force", "-o", path ("whole.flac"), wav.getFullPathName() }), 0);
        juce::MemoryBlock bytes;
        dir.getChildFile ("whole.flac").loadFileAsData (bytes);
        // Keeping half the bytes leaves the header's frame count larger than what follows.
        dir.getChildFile ("cut.flac").replaceWithData (bytes.getData(), bytes.getSize() / 2);
        rows.push_back ({ { path ("cut.flac") }, "reading" });
    }

    // The output is given a .flac name, so each run would otherwise have written FLAC.
    const auto output = dir.getChildFile ("out.flac");
    for (const auto& row : rows)
    {
        auto args = row.args;
        args.add (output.getFullPathName());
        juce::String said;
        EXPECT_NE (render (args, &said), 0) << args.joinIntoString (" ");
        EXPECT_TRUE (said.contains (row.says)) << args.joinIntoString (" ") << " said: " << said;
        // A failed run must leave neither the named output nor any file matching the partial-name
        // pattern.
        EXPECT_FALSE (output.exists()) << args.joinIntoString (" ");
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.partial-*").size(), 0);
    }
}
