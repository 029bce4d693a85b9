#pragma once

#include "leveler/EnvelopeAttack.h"
#include "leveler/FirstOrderSection.h"
#include "leveler/OptoCellDSP.h"
#include "leveler/Pair.h"
#include "leveler/RealtimeControls.h"
#include "leveler/StereoSection.h"

namespace brenn
{

// The leveler: a per-frame, double-precision chain for one or two channels. A detector (three fixed
// shelves, the emphasis pair, rectification linked across channels by maximum, a program-dependent
// peak envelope) feeds a soft-knee gain computer, whose drive in dB lights the optical cell. The cell's
// gain is applied to the audio, which then passes a 6.68 Hz high-pass, the make-up gain and the mix.
//
// It is built to be cheap: both channels go through one instruction stream, exp and log come from
// short tables, the envelope's attack is a prepared curve, what the controls imply is worked out when
// they move, and frames are handled in runs so that work which does not wait on the frame before
// overlaps across frames. The results stay within a hair of the plain chain kept in the tests.
class RealtimeDSP
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int numChannels) noexcept;

    // Once per block, before its frames.
    void setControls (const RealtimeControls& newControls) noexcept;

    // One frame: in and out hold at least getNumChannels() values; only those outputs are written.
    void processSample (const double* in, double* out) noexcept;

    // A block of getNumChannels() float channels in place, frame by frame exactly as processSample
    // would do it with the results narrowed to float.
    void process (float* const* channels, int numFrames) noexcept;

    double getCellGainDb() const noexcept { return cellGainDb; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    double getEnvelope() const noexcept { return envelope; }
    const OptoCellDSP& getCell() const noexcept { return cell; }
    FirstOrderSection getEmphasis (int ch) const noexcept { return emphasis.channel (ch); }
    FirstOrderSection getEmphasisReturn (int ch) const noexcept { return emphasisReturn.channel (ch); }
    FirstOrderSection getOutputHighPass (int ch) const noexcept { return outputHighPass.channel (ch); }

    // The gain computer's drive in dB (0 or negative) for a detector level in dB.
    static double compressDrive (double levelDb, double peakReduction) noexcept;
    static double limitDrive (double levelDb, double peakReduction) noexcept;

private:
    // The soft-knee curve for one peak reduction setting: drive = factor·(x + sqrt(x² + knee)) with x
    // the level above the threshold. Worked out when the smoothed control moves, not per frame.
    struct KneeCurve
    {
        double threshold = 0.0;
        double factor = 0.0;
        double knee = 0.0;

        static KneeCurve compress (double peakReduction) noexcept;
        static KneeCurve limit (double peakReduction) noexcept;
        double drive (double levelDb) const noexcept;
    };

    // The chain works through a run of frames one step at a time, each step handing its results for
    // every frame to the next. Steps that depend only on their frame (the level, the gain computer, the
    // releases) then overlap from frame to frame instead of waiting for the one before.
    static constexpr int runLength = 64;

    struct Run
    {
        int length = 0;
        bool holdsSettledControls = false;  // every frame below holds the settled smoothers' values
        bool anyActive = true;              // some frame has peak reduction above 3

        Pair in[runLength];                 // sanitised input
        double peak[runLength];             // rectified detector output, channels linked
        double inversePeak[runLength];      // 1 / peak, for the envelope's attack
        double envelope[runLength];
        double drive[runLength];
        double fastRelease[runLength];
        double slowRelease[runLength];
        double cellGainDb[runLength];
        double cellGain[runLength];

        // What the smoothed controls amount to on each frame.
        double active[runLength];           // 1 where peak reduction is above 3 of 10, else 0
        double threshold[runLength];
        double factor[runLength];
        double makeup[runLength];
        double mix[runLength];
    };

    // The entry points' bodies, compiled in the copies HotPath.h describes. They are called only from
    // this class's own source file: some compilers give such a function's dispatcher another symbol
    // name, which callers elsewhere would not find.
    void processFrameInCopies (const double* in, double* out) noexcept;
    void processBlockInCopies (float* const* audio, int numFrames) noexcept;

    void targetsChanged() noexcept;
    void designEmphasis (double h) noexcept;
    void smoothControls() noexcept;

    template <typename Input, typename Output>
    void processRuns (Input input, Output output, int numFrames) noexcept;
    // The filters' histories and the cell are carried through a run in local copies, as the envelope
    // is: a member written on one frame and read on the next would make each frame wait for the memory
    // round trip, since the run's arrays live in the same object and might be the same memory.
    struct DetectorSections
    {
        StereoSection lowShelf, midShelf, subShelf, emphasis, emphasisReturn;
    };

    void detectFrame (Run& r, int i, Pair raw, bool writeControls, bool emphasisOn, DetectorSections& sections) noexcept;
    void driveRun (Run& r) noexcept;
    template <typename Lanes>
    void driveRunIn (Run& r) noexcept;
    void cellFrame (Run& r, int i, OptoCellDSP::Working& cellInRun) const noexcept;
    template <typename Lanes>
    static void cellGainsOf (Run& r) noexcept;
    template <typename Lanes>
    static void inversePeaksOf (Run& r) noexcept;
    template <typename SettledActiveAndWet>
    static Pair outputFrame (const Run& r, int i, SettledActiveAndWet settledActiveAndWet, StereoSection& highPass) noexcept;
    bool runNeedsControls (const Run& r) const noexcept;
    void noteControlsWritten (Run& r, bool settledBefore) noexcept;

    double detect (Pair in, bool emphasisOn, DetectorSections& sections) const noexcept;
    double followEnvelope (double previous, double peak, double inversePeak) const noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    StereoSection emphasis;
    StereoSection emphasisReturn;
    StereoSection detectorLowShelf;
    StereoSection detectorMidShelf;
    StereoSection detectorSubShelf;
    StereoSection outputHighPass;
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

    // Worked out per block, or whenever the smoothed controls move, instead of on every frame.
    double makeupTarget = 0.0;
    bool emphasisPassesThrough = true;   // emphasis control at 1: the pair changes nothing and is skipped
    bool smoothersSettled = false;     // a further step towards the same targets would change nothing
    bool controlActive = false;        // smoothed peak reduction above 3 of 10
    KneeCurve kneeCurve;
    double mixClamped = 1.0;

    EnvelopeAttack envelopeAttack;
    // Work that does not wait on the frame before goes four frames at a time: the processor has AVX2,
    // see HotPath.h.
    bool quadLanes = false;

    Run runs[2] {};   // one in step 1 while the one before it is in step 3
};

} // namespace brenn
