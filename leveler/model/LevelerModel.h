#pragma once

#include "leveler/FirstOrderSection.h"
#include "leveler/RealtimeControls.h"
#include "leveler/SecondOrderSection.h"
#include "leveler/model/OptoCellModel.h"

namespace brenn
{

// The leveler as a model: the chain written the plain way, one frame and one channel at a time, every
// transcendental from the standard library, every value that follows from the controls worked out again
// on every frame. It is where the chain is read and checked against its maths; the engine behind
// RealtimeDSP gives the same results much faster and is tested against this, frame by frame.
class LevelerModel
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int numChannels) noexcept;
    void setControls (const RealtimeControls& newControls) noexcept;
    // key as RealtimeDSP::processSample takes it: null hears the main input.
    void processSample (const double* in, double* out, const double* key = nullptr, int numKeyChannels = 0) noexcept;

    // With unlinked channels, the larger reduction of the two.
    double getCellGainDb() const noexcept { return cellGainDb; }
    // side 0 is the linked chain's, or the left channel's when unlinked; side 1 the right channel's.
    double getEnvelope (int side = 0) const noexcept { return envelope[side]; }
    const OptoCellModel& getCell (int side = 0) const noexcept { return cell[side]; }
    const SecondOrderSection& getDetectorHighPass (int ch) const noexcept { return detectorHighPass[ch]; }

    // The gain computer's drive in dB (0 or negative) for a detector level in dB.
    static double compressDrive (double levelDb, double peakReduction) noexcept;
    static double limitDrive (double levelDb, double peakReduction) noexcept;

private:
    void designEmphasis (double h) noexcept;
    void designDetectorHighPass (double hz, bool wasOn) noexcept;
    void relink (bool unlinked) noexcept;
    bool channelsUnlinked() const noexcept { return controls.dualMono && numChannels == 2; }
    void smoothControls() noexcept;
    int detectorSources (const double* in, const double* key, int numKeyChannels, double* heard) noexcept;
    void detect (const double* heard, int channels, double* listened, double* rectified) noexcept;
    void followEnvelope (int side, double peak) noexcept;
    double gainComputerDrive (double levelDb) const noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    FirstOrderSection emphasis[maxChannels];
    FirstOrderSection emphasisReturn[maxChannels];
    FirstOrderSection detectorLowShelf[maxChannels];
    FirstOrderSection detectorMidShelf[maxChannels];
    FirstOrderSection detectorSubShelf[maxChannels];
    FirstOrderSection outputHighPass[maxChannels];
    SecondOrderSection detectorHighPass[maxChannels];
    OptoCellModel cell[maxChannels];
    RealtimeControls controls;
    double envelopeReleaseCoeff = 0.0;
    double envelope[maxChannels] {};
    double smoothingCoeff = 0.0;
    double peakReductionSmoothed = -1.0;
    double makeupSmoothed = -1.0;
    double mixSmoothed = -1.0;
    double lastEmphasis = -1.0;
    double cellGainDb = 0.0;
};

} // namespace brenn
