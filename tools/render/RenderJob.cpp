/*
 * Turns the command line into a RenderJob and runs it. parseRenderCommandLine only checks and
 * collects arguments, and renderFile does all the file and processor work. renderFile opens the
 * input and gives a fresh processor the preset, then each setting in order. It then opens the key
 * file if the settings left one, sets the bus layout from both channel counts, and streams the
 * input through processBlock block by block into a WAV or FLAC writer. The output goes to a
 * temporary sibling file that is moved into place only after the last block, and a gain tally
 * supplies the figures in the result.
 */
#include "RenderJob.h"

#include "FlacFile.h"
#include "ParameterValueParser.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == id)
                    return ranged;
        return nullptr;
    }

    RenderResult failure (const juce::String& why)
    {
        RenderResult r;
        r.error = why;
        return r;
    }

    // A name from the factory list first; otherwise a preset file, as the card saves them.
    bool applyPreset (BrimwoldAudioProcessor& processor, const juce::String& preset, juce::String& error)
    {
        // A factory name wins over a file of the same name in the working directory; a negative
        // index means no factory preset matches.
        if (const auto index = findFactoryPreset (preset); index >= 0)
        {
            applyParameterValues (processor.getParameterTree(), factoryPresets()[(size_t) index].values());
            return true;
        }

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
        if (! file.existsAsFile())
        {
            error = "no preset or preset file \"" + preset + "\" (see --list-presets)";
            return false;
        }
        const auto read = PresetFile::read (file, processor.getParameterTree());
        if (! read.ok())
        {
            error = read.error;
            return false;
        }
        applyParameterValues (processor.getParameterTree(), read.values);
        return true;
    }

    // Sets Key by its plain value 1, converted through the parameter's own range.
    void setKeyExternal (BrimwoldAudioProcessor& processor)
    {
        auto* key = findParameter (processor, ParameterIDs::key);
        key->setValueNotifyingHost (key->convertTo0to1 (1.0f));
    }

    // --key takes the Key parameter's own values like any other parameter, and anything else as the key
    // file: whoever names a key file means the detector to hear it, so that sets Key to External, at its
    // place among the settings, where a later --key Internal can still undo it.
    bool applySettings (BrimwoldAudioProcessor& processor, const RenderJob& job, juce::File& keyFile, juce::String& error)
    {
        // The preset comes first, then a key given in the job, then the settings in command-line
        // order, so each later setting overrides what came before. With --key drums.wav --key
        // Internal, the file is kept but Key ends Internal.
        if (job.preset.isNotEmpty() && ! applyPreset (processor, job.preset, error))
            return false;
        if (keyFile != juce::File())
            setKeyExternal (processor);

        for (const auto& [id, text] : job.settings)
        {
            auto* p = findParameter (processor, id);
            if (p == nullptr)
            {
                error = "unknown parameter \"" + id + "\" (see --list)";
                return false;
            }
            const auto parsed = parseParameterValue (*p, text);
            // Only a Key value that matches none of Key's values becomes a file. --key External
            // sets the parameter and --key drums.wav names a key file. --key norm:2 stays an
            // error, because norm: always means a normalised value.
            if (! parsed.normalised && id == ParameterIDs::key && ! text.trim().startsWithIgnoreCase ("norm:"))
            {
                keyFile = juce::File::getCurrentWorkingDirectory().getChildFile (text.trim());
                setKeyExternal (processor);
                continue;
            }
            if (! parsed.normalised)
            {
                error = "bad value for " + id + ": " + parsed.error;
                return false;
            }
            p->setValueNotifyingHost (*parsed.normalised);
        }
        return true;
    }

    // A file the renderer reads, the input or the key, under the same rules: there, audio it reads,
    // mono or stereo, at a sample rate. Null, with why in error, otherwise.
    std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file, const juce::String& what, juce::String& error)
    {
        // what is empty for the input and "the key " with its trailing space for the key, so each
        // message reads as a sentence about the right file.
        const auto path = file.getFullPathName();
        if (! file.existsAsFile())
        {
            error = "cannot read " + what + path + ": no such file";
            return {};
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The framework's basic formats are tried first, and libFLAC only when they give no
        // reader.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            reader = openFlacReader (file);
        if (reader == nullptr)
        {
            error = what + path + " is not an audio file this tool reads (WAV, AIFF or FLAC)";
            return {};
        }

        const int channels = (int) reader->numChannels;
        if (channels < 1 || channels > 2)
        {
            error = what + path + " has " + juce::String (channels) + " channels; the leveler takes mono or stereo";
            return {};
        }
        // Written as a negation so a NaN rate is refused along with zero and negative ones.
        if (! (reader->sampleRate > 0.0))
        {
            error = what + path + " has no valid sample rate";
            return {};
        }
        return reader;
    }

    // The key runs beside the input frame by frame: it must be as long and at the same rate.
    juce::String keyMismatch (const juce::AudioFormatReader& key, const juce::AudioFormatReader& input, const juce::File& keyFile)
    {
        const auto path = "the key " + keyFile.getFullPathName();
        if (! juce::exactlyEqual (key.sampleRate, input.sampleRate))
            return path + " is at " + juce::String (key.sampleRate) + " Hz and the input at " + juce::String (input.sampleRate)
                   + " Hz; they must match";
        if (key.lengthInSamples != input.lengthInSamples)
            return path + " is " + juce::String (key.lengthInSamples) + " frames long and the input "
                   + juce::String (input.lengthInSamples) + "; they must match";
        return {};
    }

    // Deletes the temporary file unless the run got as far as renaming it.
    struct TemporaryOutput
    {
        // After a successful move nothing remains at this path, so the deletion does nothing; on
        // every early return it removes the partial output.
        juce::File file;
        ~TemporaryOutput() { file.deleteFile(); }
    };
}

// Stops at the first error, returning what was parsed so far with error set. Flags such as --list
// only mark what to do. The two files are checked only when no flag asks for a listing or help.
ParsedCommandLine parseRenderCommandLine (const juce::StringArray& args)
{
    ParsedCommandLine parsed;
    juce::StringArray files;
    juce::String format;
    bool bitsGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the next argument whatever it looks like and steps i past it. So --gain -3 reads
        // -3 as the value rather than as an option, and a trailing --gain is an error.
        const auto needsValue = [&] (juce::String& into) -> bool
        {
            if (i + 1 >= args.size())
            {
                parsed.error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };

        if (arg == "-h" || arg == "--help")
        {
            parsed.showHelp = true;
        }
        else if (arg == "--list")
        {
            parsed.listParameters = true;
        }
        else if (arg == "--list-presets")
        {
            parsed.listPresets = true;
        }
        else if (arg == "--preset")
        {
            if (! needsValue (parsed.job.preset))
                return parsed;
            if (parsed.job.preset.isEmpty())
            {
                parsed.error = "--preset needs a name or a file";
                return parsed;
            }
        }
        else if (arg == "--block" || arg == "--bits")
        {
            juce::String value;
            if (! needsValue (value))
                return parsed;
            const int n = value.getIntValue();
            // containsOnly is true for an empty string, hence the isEmpty test. Allowing digits
            // only also refuses a sign or a point, so -1 and 1.5 are both rejected before n is
            // used.
            if (! value.containsOnly ("0123456789") || value.isEmpty())
            {
                parsed.error = arg + " takes a whole number";
                return parsed;
            }
            if (arg == "--block")
            {
                if (n < 1 || n > 65536)
                {
                    parsed.error = "--block takes 1 to 65536";
                    return parsed;
                }
                parsed.job.blockSize = n;
            }
            else
            {
                if (n != 16 && n != 24 && n != 32)
                {
                    parsed.error = "--bits takes 16, 24 or 32";
                    return parsed;
                }
                parsed.job.bitsPerSample = n;
                bitsGiven = true;
            }
        }
        else if (arg == "--format")
        {
            if (! needsValue (format))
                return parsed;
            if (format != "wav" && format != "flac")
            {
                parsed.error = "--format takes wav or flac";
                return parsed;
            }
        }
        else if (arg.startsWith ("--") && arg.length() > 2)
        {
            juce::String value;
            if (! needsValue (value))
                return parsed;
            parsed.job.settings.emplace_back (arg.substring (2), value);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
        else
        {
            // A lone - counts as a file name, since it is one character long.
            files.add (arg);
        }
    }

    if (parsed.showHelp || parsed.listParameters || parsed.listPresets)
        return parsed;

    if (files.size() != 2)
    {
        parsed.error = "give one input file and one output file";
        return parsed;
    }

    parsed.job.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    parsed.job.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);

    // An output named .flac is meant to be FLAC; --format says so explicitly either way.
    parsed.job.flac = format.isNotEmpty() ? format == "flac" : parsed.job.output.hasFileExtension ("flac");
    // With --format wav, an output named out.flac is still written as WAV.
    if (parsed.job.flac)
    {
        // 32 is refused for FLAC only when asked for. When --bits is absent the depth becomes 24,
        // whatever default the job otherwise carries.
        if (bitsGiven && parsed.job.bitsPerSample == 32)
        {
            parsed.error = "FLAC holds whole numbers: --bits 16 or 24";
            return parsed;
        }
        if (! bitsGiven)
            parsed.job.bitsPerSample = 24;
    }
    return parsed;
}

RenderResult renderFile (const RenderJob& job)
{
    juce::String error;
    const auto reader = openAudio (job.input, {}, error);
    if (reader == nullptr)
        return failure (error);
    const int channels = (int) reader->numChannels;

    // A fresh processor per render, so parameters start from their defaults.
    BrimwoldAudioProcessor processor;
    // A copy, because a --key setting can replace the job's key file.
    auto keyFile = job.key;
    if (! applySettings (processor, job, keyFile, error))
        return failure (error);

    std::unique_ptr<juce::AudioFormatReader> keyReader;
    if (keyFile != juce::File())
    {
        // Opened only after the settings, since they can name the key file.
        keyReader = openAudio (keyFile, "the key ", error);
        if (keyReader == nullptr)
            return failure (error);
        if (const auto mismatch = keyMismatch (*keyReader, *reader, keyFile); mismatch.isNotEmpty())
            return failure (mismatch);
    }
    const int keyChannels = keyReader != nullptr ? (int) keyReader->numChannels : 0;
    // Read after all settings, so the last --key decides; the value compared is the normalised
    // one.
    const bool keyExternal = findParameter (processor, ParameterIDs::key)->getValue() > 0.5f;

    // 0 disables the key bus, 1 is mono and anything else is stereo; openAudio lets through only 1
    // or 2 channels.
    const auto setOf = [] (int n)
    {
        return n == 0 ? juce::AudioChannelSet::disabled() : n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    };
    if (! processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (setOf (channels), setOf (keyChannels))))
        return failure ("the processor refused a " + setOf (channels).getDescription() + " layout");

    // The temporary file sits beside the output, named after it with .partial- and a random hex
    // number. A failed run therefore never leaves a half-written file under the output's name.
    TemporaryOutput temporary { job.output.getSiblingFile (job.output.getFileName() + ".partial-"
                                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())) };
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        // The stream lives in this scope. FLAC takes it by move, while the WAV writer takes a raw
        // pointer, and the unique_ptr gives it up only after a writer exists. On a WAV failure the
        // stream is therefore still closed on return.
        auto stream = temporary.file.createOutputStream();
        if (stream == nullptr)
            return failure ("cannot write beside " + job.output.getFullPathName());

        if (job.flac)
        {
            writer = createFlacWriter (std::move (stream), reader->sampleRate, channels, job.bitsPerSample);
            if (writer == nullptr)
                return failure ("cannot write a FLAC file with these settings");
        }
        else
        {
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), reader->sampleRate, (unsigned int) channels,
                                               job.bitsPerSample, {}, 0));
            if (writer == nullptr)
                return failure ("cannot write a WAV file with these settings");
            stream.release();   // the writer owns it now
        }
    }

    processor.setRateAndBufferSizeDetails (reader->sampleRate, job.blockSize);
    processor.prepareToPlay (reader->sampleRate, job.blockSize);

    RenderResult result;
    if (keyExternal && keyReader == nullptr)
        result.note = "Key is External but no key file was given (--key FILE): the detector hears the input";
    result.channels = channels;
    result.sampleRate = reader->sampleRate;

    // The processor's buffer holds the key's channels after the input's; only the input's are written.
    juce::AudioBuffer<float> buffer (channels + keyChannels, job.blockSize);
    juce::MidiBuffer midi;

    // Every frame's gain change, so the figures are the file's and not the block size's.
    brenn::GainTally tally;
    processor.setGainTally (&tally);

    // The last block is shorter: 1000 frames at --block 512 run as 512 and then 488.
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += job.blockSize)
    {
        const int n = (int) std::min<juce::int64> (job.blockSize, reader->lengthInSamples - position);
        // Resizes without reallocating once the buffer has its full size. The content is not kept,
        // since the reads below fill every channel.
        buffer.setSize (channels + keyChannels, n, false, false, true);
        if (! reader->read (buffer.getArrayOfWritePointers(), channels, position, n))
            return failure ("reading " + job.input.getFullPathName() + " failed");
        if (keyReader != nullptr && ! keyReader->read (buffer.getArrayOfWritePointers() + channels, keyChannels, position, n))
            return failure ("reading " + keyFile.getFullPathName() + " failed");

        processor.processBlock (buffer, midi);

        // Wraps the first channels of buffer without copying, so the key's channels are left out
        // of the file.
        const juce::AudioBuffer<float> output (buffer.getArrayOfWritePointers(), channels, n);
        if (! writer->writeFromAudioSampleBuffer (output, 0, n))
            return failure ("writing " + temporary.file.getFullPathName() + " failed");
    }

    writer.reset();   // flushes the header

    processor.setGainTally (nullptr);
    result.frames = reader->lengthInSamples;
    result.peakGainReductionDb = tally.deepestDb;
    result.meanGainReductionDb = tally.meanDb();

    // This happens only after the writer is closed; if the move fails, the temporary file is
    // deleted on return.
    if (! temporary.file.moveFileTo (job.output))
        return failure ("cannot move the result to " + job.output.getFullPathName());

    result.ok = true;
    return result;
}

// Builds its own processor, so the defaults listed are the parameters' initial values. A parameter
// with at most 64 steps lists every value; with 3 steps it shows the texts at 0, 0.5 and 1. Other
// parameters show the ends of their range.
juce::String describeParameters()
{
    BrimwoldAudioProcessor processor;
    juce::String text;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        text << "  --" << ranged->getParameterID().paddedRight (' ', 18) << ranged->getName (64).paddedRight (' ', 20);
        if (ranged->getNumSteps() <= 64)
        {
            juce::StringArray choices;
            for (int i = 0; i < ranged->getNumSteps(); ++i)
                choices.add (ranged->getText ((float) i / (float) (ranged->getNumSteps() - 1), 0));
            text << choices.joinIntoString (" | ");
        }
        else
        {
            text << ranged->getText (0.0f, 0) << " to " << ranged->getText (1.0f, 0);
        }
        text << "  (default " << ranged->getCurrentValueAsText() << ")\n";
        if (ranged->getParameterID() == ParameterIDs::key)
            text << "  --" << juce::String ("key FILE").paddedRight (' ', 38) << "a key file, which sets Key to External\n";
    }
    return text;
}

juce::String describePresets()
{
    juce::String text;
    for (const auto& preset : factoryPresets())
        text << "  " << juce::String (preset.name).paddedRight (' ', 24) << preset.purpose << "\n";
    return text;
}

juce::String renderUsage()
{
    return "usage: orvane-render [options] INPUT OUTPUT\n"
           "Runs a mono or stereo WAV, AIFF or FLAC file through the Orvane leveler at the file's own sample\n"
           "rate and writes a WAV or FLAC file; prints the peak and mean gain reduction.\n"
           "  --block N        frames per block (default 512)\n"
           "  --bits 16|24|32  output sample format; 32 is floating point (default for WAV; FLAC: 24)\n"
           "  --format wav|flac output file format (default: flac for an OUTPUT named .flac, else wav)\n"
           "  --ID VALUE       set a parameter by its value text (--gain 6.5, --compLimit Limit, --mix \"50 %\",\n"
           "                   --detectorHighPass 120, --stereoLink \"Dual Mono\")\n"
           "                   or by a normalised value with the prefix norm: (--gain norm:0.65)\n"
           "  --key FILE       the key: a mono or stereo file as long as INPUT and at its sample rate,\n"
           "                   which the detector hears instead of INPUT; sets Key to External\n"
           "                   (--key Internal or --key External sets Key alone)\n"
           "  --preset P       start from a factory preset (by name) or a preset file; settings given\n"
           "                   with --ID change it further\n"
           "  --list           list the parameters and their values\n"
           "  --list-presets   list the factory presets\n"
           "  -h, --help       this text\n";
}
