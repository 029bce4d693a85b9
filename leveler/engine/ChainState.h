#pragma once

#include "leveler/EnvelopeAttackTable.h"
#include "leveler/GainTally.h"
#include "leveler/LevelerConstants.h"

// What the engine works on: plain data only, laid out the same for every compiled copy of the engine.
// RealtimeDSP fills in what follows from the sample rate and the controls; a copy's frame loop reads it
// and carries the signal's state forward.
namespace brenn::engine
{

// The engine takes a block through its steps in runs of this many frames (see ChainEngine.inl).
constexpr int runLength = 64;

// One first-order section for both channels, left in [0] and right in [1]: y = b0·x + b1·x1 - a1·y1.
struct StereoSectionState
{
    double b0[2] { 1.0, 1.0 }, b1[2] {}, a1[2] {};
    double x1[2] {}, y1[2] {};
};

// One second-order section for both channels: y = b0·x + b1·x1 + b2·x2 - a1·y1 - a2·y2.
struct StereoBiquadState
{
    double b0[2] { 1.0, 1.0 }, b1[2] {}, b2[2] {}, a1[2] {}, a2[2] {};
    double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
};

struct CellState
{
    double sampleRate = constants::defaultSampleRate;
    double branch[constants::numBranches] {};        // dB
    double attackCoeff[constants::numBranches] {};   // entries 4 and 5 follow the cell's level
    double releaseCoeff[constants::numBranches] {};  // entries 2 to 5: the dynamic releases at full length
    double level = 0.0;                              // the weighted sum of the branches, dB
    int recalcCountdown = 1;                         // frames until the slow attacks are worked out again

    // The dynamic releases shortened by the depth d need no division: their coefficient is
    // 1 - e^(-(1 + d^0.48 · depthScale) · rate), with rate = 1 / (τ·fs) at full length.
    double depthScale = 0.0;                         // 9.2^-0.48
    double fastReleaseRate = 0.0;
    double slowReleaseRate = 0.0;
};

// The three control smoothers, their targets and what their values imply.
struct ControlSmoothing
{
    double coeff = 0.0;                  // 20 ms
    double peakReductionTarget = 0.36;
    double makeupTarget = 0.0;           // linear
    double mixTarget = 1.0;
    bool limit = false;

    double peakReduction = -1.0;         // a negative value: not yet set
    double makeup = -1.0;
    double mix = -1.0;
    bool settled = false;                // a further step towards the same targets would change nothing

    bool active = false;                 // smoothed peak reduction above 3 of 10
    double kneeThreshold = 0.0;          // the gain computer's curve for the smoothed peak reduction
    double kneeFactor = 0.0;
    double kneeWidth = 0.0;
    double mixClamped = 1.0;
};

// From the detector's peak to the gain: what one envelope, gain computer and cell work through in a run.
struct Leveling
{
    double peak[runLength] {};           // rectified detector output
    double inversePeak[runLength] {};    // 1 / peak, for the envelope's attack
    double envelope[runLength] {};
    double levelDb[runLength] {};
    double drive[runLength] {};          // dB, 0 or negative
    double releaseSpeedUp[runLength] {}; // 1 + (depth / 9.2)^0.48
    double fastRelease[runLength] {};    // the cell's dynamic release coefficients
    double slowRelease[runLength] {};
    double cellGainDb[runLength] {};
    double cellGain[runLength] {};
};

// One run of frames on its way through the engine's steps. Each buffer holds one thing for every frame
// of the run. They start at zero, since the steps that take several frames at a time also read the
// slots past a short run's end.
struct Run
{
    int length = 0;
    bool holdsSettledControls = false;   // every frame's controls below are the settled smoothers' values
    bool anyActive = true;               // some frame has peak reduction above 3
    double kneeWidth = 0.0;              // the knee of the frames' gain computer, the same on every frame

    double input[runLength][2] {};       // the input made safe, left and right
    Leveling leveling;                   // the channels linked, or the left one unlinked

    // The smoothed controls on each frame.
    double active[runLength] {};         // 1 where peak reduction is above 3 of 10, else 0
    double kneeThreshold[runLength] {};
    double kneeFactor[runLength] {};
    double makeup[runLength] {};
    double mix[runLength] {};            // clamped to 0..1
};

// What the detector's options need of a run besides, kept apart from it so that a run of the chain
// without them is as compact as it ever was.
struct RunOptions
{
    Leveling right;                      // the right channel's, unlinked
    double listened[runLength][2] {};    // what the detector hears after its high-pass, for listening to it
};

struct ChainState
{
    int numChannels = 2;
    StereoSectionState detectorLowShelf, detectorMidShelf, detectorSubShelf;
    StereoSectionState emphasis, emphasisReturn;
    StereoSectionState outputHighPass;
    bool emphasisPassesThrough = true;   // emphasis control at 1: the pair changes nothing and is skipped

    // The detector's options. All off, the engine takes the chain's plain path; any on, the path that
    // knows them.
    StereoBiquadState detectorHighPass;
    bool detectorHighPassOn = false;
    bool channelsUnlinked = false;       // each channel its own envelope, gain computer and cell
    bool keyListen = false;              // the output is what the detector hears after its high-pass

    EnvelopeAttackTable envelopeAttack {};
    double envelopeReleaseCoeff = 0.0;
    double envelope[2] {};               // [0] linked or left, [1] right unlinked

    ControlSmoothing smoothing;
    CellState cell[2];
    double cellGainDb = 0.0;             // the gain the cell applied to the last frame; unlinked, the deeper
    GainTally* gainTally = nullptr;      // every frame's gain, for offline tools; none in a plug-in

    Run runs[2];                         // one in the envelope's step while the one before it is in the cell's
    RunOptions runOptions[2];            // one for each run
};

} // namespace brenn::engine
