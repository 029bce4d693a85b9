#pragma once

#include "leveler/FirstOrderSection.h"
#include "leveler/OptoCellDSP.h"
#include "leveler/RealtimeControls.h"

namespace brenn
{

// The leveler: a per-frame, double-precision chain for one or two channels. A detector (three fixed
// shelves, the emphasis pair, rectification linked across channels by maximum, a program-dependent
// peak envelope) feeds a soft-knee gain computer, whose drive in dB lights the optical cell. The cell's
// gain is applied to the audio, which then passes a 6.68 Hz high-pass, the make-up gain and the mix.
class RealtimeDSP
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int numChannels) noexcept;

    // Once per block, before its frames.
    void setControls (const RealtimeControls& newControls) noexcept;

    // One frame: in and out hold at least getNumChannels() values; only those outputs are written.
    void processSample (const double* in, double* out) noexcept;

    double getCellGainDb() const noexcept { return cellGainDb; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    double getEnvelope() const noexcept { return envelope; }
    const OptoCellDSP& getCell() const noexcept { return cell; }
    const FirstOrderSection& getEmphasis (int ch) const noexcept { return emphasis[ch]; }
    const FirstOrderSection& getEmphasisReturn (int ch) const noexcept { return emphasisReturn[ch]; }
    const FirstOrderSection& getOutputHighPass (int ch) const noexcept { return outputHighPass[ch]; }

    // The gain computer's drive in dB (0 or negative) for a detector level in dB.
    static double compressDrive (double levelDb, double peakReduction) noexcept;
    static double limitDrive (double levelDb, double peakReduction) noexcept;

private:
    void designEmphasis (double h) noexcept;
    void smoothControls() noexcept;
    double detect (const double* in) noexcept;
    void followEnvelope (double peak) noexcept;
    double gainComputerDrive (double levelDb) const noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    FirstOrderSection emphasis[maxChannels];
    FirstOrderSection emphasisReturn[maxChannels];
    FirstOrderSection detectorLowShelf[maxChannels];
    FirstOrderSection detectorMidShelf[maxChannels];
    FirstOrderSection detectorSubShelf[maxChannels];
    FirstOrderSection outputHighPass[maxChannels];
    OptoCellDSP cell;
    RealtimeControls controls;
    double envelopeReleaseCoeff = 0.0;
    double envelope = 0.0;
    double smoothingCoeff = 0.0;
    double peakReductionSmoothed = -1.0;
    double makeupSmoothed = -1.0;
    double mixSmoothed = -1.0;
    double lastEmphasis = -1.0;
    double cellGainDb = 0.0;
};

} // namespace brenn
