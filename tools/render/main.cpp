/*
 * Turns the command-line words into one action, either printing help, the parameter list or the
 * preset list, or rendering a file, and reports on the console. Exit status is 0 on success or any
 * listing, 2 for a command-line mistake and 1 when the render fails.
 */
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;   // the processor's parameters expect a message manager

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderCommandLine (args);
    // Help and both listings are checked before the error, so any of them exits 0 even when
    // parsing also recorded an error.
    if (parsed.showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }
    if (parsed.listParameters)
    {
        std::cout << describeParameters();
        return 0;
    }
    if (parsed.listPresets)
    {
        std::cout << describePresets();
        return 0;
    }
    if (parsed.error.isNotEmpty())
    {
        std::cerr << "orvane-render: " << parsed.error << "\n" << renderUsage();
        return 2;
    }

    const auto result = renderFile (parsed.job);
    if (! result.ok)
    {
        std::cerr << "orvane-render: " << result.error << "\n";
        return 1;
    }

    // A note goes to stderr but does not change the exit status.
    if (result.note.isNotEmpty())
        std::cerr << "orvane-render: note: " << result.note << "\n";

    std::cout << "rendered " << result.frames << " frames, " << result.channels << " channel(s) at "
              << result.sampleRate << " Hz\n"
              << "peak gain reduction: " << juce::String (result.peakGainReductionDb, 2) << " dB\n"
              << "mean gain reduction: " << juce::String (result.meanGainReductionDb, 2) << " dB\n";
    return 0;
}
