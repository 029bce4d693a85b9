#pragma once

#include "leveler/FirstOrderSection.h"
#include "leveler/RealtimeControls.h"
#include "leveler/SecondOrderSection.h"
#include "leveler/engine/ChainState.h"
#include "leveler/engine/EngineCopies.h"

namespace brenn
{

// The leveler: a per-frame, double-precision chain for one or two channels. A detector (an optional
// high-pass, three fixed shelves, the emphasis pair, rectification linked across channels by maximum,
// a program-dependent peak envelope) feeds a soft-knee gain computer, whose drive in dB lights the
// optical cell. The cell's gain is applied to the audio, which then passes a 6.68 Hz high-pass, the
// make-up gain and the mix. The detector may hear a key instead of the audio, the channels may be
// unlinked (each its own envelope, gain computer and cell), and the output may be what the detector
// hears (RealtimeControls).
//
// The chain is read in model/LevelerModel.cpp. This class gives the same results, within a hair, from
// the engine (engine/ChainEngine.inl): it works out here what follows from the sample rate and the
// controls, and hands the frames to the copy of the engine built for this processor.
class RealtimeDSP
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int numChannels) noexcept;

    // Once per block, before its frames.
    void setControls (const RealtimeControls& newControls) noexcept;

    // One frame: in and out hold at least getNumChannels() values; only those outputs are written.
    // key, when given with one or more channels, is what the detector hears instead of in: one key
    // channel feeds every detector channel; two feed one each, and a mono chain hears both, linked by
    // their maximum (listening to them, it plays their mean); channels past two go unheard. Null (or no
    // channels) hears the main input.
    void processSample (const double* in, double* out, const double* key = nullptr, int numKeyChannels = 0) noexcept;

    // A block of getNumChannels() float channels in place, frame by frame exactly as processSample
    // would do it with the results narrowed to float; key as for processSample, numFrames long.
    void process (float* const* channels, int numFrames, const float* const* key = nullptr, int numKeyChannels = 0) noexcept;

    // The last frame's gain change in dB; with unlinked channels, the larger reduction of the two.
    double getCellGainDb() const noexcept { return state.cellGainDb; }

    // Gathers every frame's gain change from now on (a bypassed frame's is 0); null stops it. For
    // offline tools: the tally is written on the thread that processes.
    void setGainTally (GainTally* tally) noexcept { state.gainTally = tally; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return state.numChannels; }
    FirstOrderSection getEmphasis (int ch) const noexcept { return sectionOf (state.emphasis, ch); }
    FirstOrderSection getEmphasisReturn (int ch) const noexcept { return sectionOf (state.emphasisReturn, ch); }
    FirstOrderSection getOutputHighPass (int ch) const noexcept { return sectionOf (state.outputHighPass, ch); }
    SecondOrderSection getDetectorHighPass (int ch) const noexcept;

    // The gain computer's drive in dB (0 or negative) for a detector level in dB.
    static double compressDrive (double levelDb, double peakReduction) noexcept;
    static double limitDrive (double levelDb, double peakReduction) noexcept;

    // For tests: run this copy of the engine instead of the one chosen for the processor.
    void useEngineCopy (const engine::EngineCopy& copy) noexcept { engineCopy = &copy; }
    const engine::EngineCopy& getEngineCopy() const noexcept { return *engineCopy; }

private:
    void controlTargetsChanged() noexcept;
    void designEmphasis (double h) noexcept;
    void designDetectorHighPass (double hz, bool wasOn) noexcept;
    void relink (bool unlinked) noexcept;
    void restSecondDetectorChannelUnlessHeard (const void* key, int numKeyChannels) noexcept;
    FirstOrderSection sectionOf (const engine::StereoSectionState& s, int ch) const noexcept;

    double sampleRate = 48000.0;
    RealtimeControls controls;
    double lastEmphasis = -1.0;
    bool secondDetectorChannelHeard = false;   // by a mono chain, which hears it only from a key
    const engine::EngineCopy* engineCopy = &engine::chosenEngineCopy();
    engine::ChainState state;
};

} // namespace brenn
