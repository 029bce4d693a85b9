#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// What one run of the renderer does: a file in, a file out, a block size, a sample format and the
// parameter settings as the user typed them.
struct RenderJob
{
    juce::File input;
    juce::File output;
    int blockSize = 512;
    int bitsPerSample = 32;   // 32 is floating point
    juce::String preset;      // a factory preset's name or a preset file, applied before the settings
    bool flac = false;        // FLAC instead of WAV: whole numbers only, 16 or 24 bits
    juce::File key;           // what the detector hears instead of the input; giving one sets Key to External
    std::vector<std::pair<juce::String, juce::String>> settings;   // parameter id, value as typed
};

struct RenderResult
{
    bool ok = false;
    juce::String error;
    juce::int64 frames = 0;
    int channels = 0;
    double sampleRate = 0.0;
    double peakGainReductionDb = 0.0;   // the deepest gain change of any frame, 0 or negative
    double meanGainReductionDb = 0.0;   // averaged over every frame of the file
    juce::String note;                  // something the user may not have meant, said but not refused
};

// Command-line words to a job; on a mistake, the reason in error and usage true when it is one of use.
struct ParsedCommandLine
{
    RenderJob job;
    bool showHelp = false;
    bool listParameters = false;
    bool listPresets = false;
    juce::String error;
};

ParsedCommandLine parseRenderCommandLine (const juce::StringArray& args);

// Runs the file through the plug-in's processor. Writes to a temporary file beside the output and
// renames it at the end, so that a failed run leaves no output behind.
RenderResult renderFile (const RenderJob& job);

juce::String describeParameters();
juce::String describePresets();
juce::String renderUsage();
