#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// FLAC for the renderer alone, through Debian's libFLAC: the plug-ins never read or write files, so
// the framework's own FLAC codec stays switched off in the code they share.

// A reader for the file when it is FLAC (it starts with "fLaC" and its stream information reads),
// otherwise nullptr.
std::unique_ptr<juce::AudioFormatReader> openFlacReader (const juce::File& file);

// A writer of 16- or 24-bit FLAC into the stream, which it owns from then on (also when it fails and
// returns nullptr). The stream must be able to seek, so the stream information can be finished at the
// end.
std::unique_ptr<juce::AudioFormatWriter> createFlacWriter (std::unique_ptr<juce::OutputStream> stream,
                                                           double sampleRate, int channels, int bitsPerSample);
