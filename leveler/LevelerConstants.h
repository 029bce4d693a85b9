#pragma once

// The leveler's numbers, in one place for the model and the engine, so the two cannot drift apart.
// Only constants live here: no code, so the engine's copies for different instruction sets can share
// this header without sharing a function.
namespace brenn::constants
{

constexpr double defaultSampleRate = 48000.0;

// Detector shelves: corner in Hz and gain at DC.
constexpr double lowShelfHz = 317.0, lowShelfGain = 0.7079457843841379;        // -3 dB
constexpr double midShelfHz = 2739.2, midShelfGain = 0.9262964507772893;       // -0.665 dB
constexpr double subShelfHz = 3.0, subShelfGain = 2.51188643150958;            // +8 dB
constexpr double outputHighPassHz = 6.68;

// The bilinear designs keep the prewarped angle (π·f/fs) short of π/2, so a corner at or above Nyquist
// stays a stable filter, and a high-pass's above 0, so a corner at or near 0 Hz stays one. A second-order
// section's poles sit about the angle squared inside the unit circle, which must stay above the
// resolution of a double near 1.
constexpr double maxPrewarpedAngle = 1.553343;
constexpr double minHighPassPrewarpedAngle = 1.0e-9;
constexpr double minSecondOrderPrewarpedAngle = 1.0e-6;

// Emphasis: the shelf's corner exp (slope·h + offset) Hz; a depth this small means no emphasis.
constexpr double emphasisCornerSlope = 0.1691, emphasisCornerOffset = 8.35044;
constexpr double emphasisPassThroughDepthDb = 1.0e-9;

// Control smoothing, and the peak reduction at or below which the control does nothing (3 of 10).
constexpr double smoothingTau = 0.02;
constexpr double controlActiveAbove = 0.3;

// Make-up gain in dB for a gain control g above 0: slope·g + offset.
constexpr double makeupDbSlope = 48.8416, makeupDbOffset = -22.6551;

// Envelope: attack τ = attackTau / (1 + r³) for an overshoot of r dB; fixed release; below the rest
// threshold the envelope takes the peak directly.
constexpr double envelopeAttackTau = 0.003;
constexpr double envelopeReleaseTau = 0.0002;
constexpr double envelopeRestThreshold = 1.0e-12;

// Level: 20·log10 (max (floor, envelope·π/2)) + offset. The detector reads a sine's peak as its level.
constexpr double silenceFloor = 1.0e-10;
constexpr double peakToLevel = 1.5707963267948966;
constexpr double levelOffsetDb = 0.665;

// Gain computer: drive = factor·(x + sqrt (x² + knee)), x the level above the threshold, threshold
// = a·P² + b·P + c.
constexpr double compressThresholdA = 58.4532, compressThresholdB = -129.1978, compressThresholdC = 28.506;
constexpr double compressFactor = -0.38818320064406475;   // (1 - 1/4.4716) / 2, negated
constexpr double compressKnee = 5.54272849;               // 2.3543²
constexpr double limitThresholdA = 68.044, limitThresholdB = -141.0137, limitThresholdC = 32.6171;
constexpr double limitSlopeAt0 = 0.31826, limitSlopePerP = -0.27501;   // 1/ratio = slope
constexpr double limitSlopeFloor = 0.01, limitFactorAtFloor = -0.495;
constexpr double limitKnee = 8.83694529;                  // 2.9727²

// The optical cell's six branches.
constexpr int numBranches = 6;
constexpr double branchWeights[numBranches] { 0.12, 0.115, 0.345, 0.3, 0.09, 0.03 };
constexpr double branchAttackTaus[numBranches] { 0.000113, 0.000113, 0.000113, 0.000954, 0.06011, 5.3567 };
constexpr double fastReleaseTau = 0.1419, slowReleaseTau = 0.5;
constexpr double branchReleaseTaus[numBranches] { 0.000113, 0.00363, fastReleaseTau, fastReleaseTau,
                                                  slowReleaseTau, slowReleaseTau };

// Where a branch's release comes from: its fixed coefficient, or one of the two dynamic releases.
enum class ReleaseSource { fixed, fastDynamic, slowDynamic };
constexpr ReleaseSource branchReleaseSources[numBranches] { ReleaseSource::fixed, ReleaseSource::fixed,
                                                            ReleaseSource::fastDynamic, ReleaseSource::fastDynamic,
                                                            ReleaseSource::slowDynamic, ReleaseSource::slowDynamic };

// The dynamic releases shorten by 1 / (1 + (depth / reference)^exponent).
constexpr double releaseDepthReference = 9.2;
constexpr double releaseDepthExponent = 0.48;

// The slow branches' attacks, from the cell's level L (dB), recomputed every 32 frames:
// branch 4: slope·L + offset ms, held to 20..80 ms; branch 5: scale·e^(rate·L) ms, held to 150..6000 ms.
constexpr int framesBetweenSlowAttackUpdates = 32;
constexpr double branch4AttackMsSlope = 0.8651, branch4AttackMsOffset = 60.11;
constexpr double branch4AttackMinMs = 20.0, branch4AttackMaxMs = 80.0;
constexpr double branch5AttackMsScale = 5356.7, branch5AttackMsRate = 0.12994;
constexpr double branch5AttackMinMs = 150.0, branch5AttackMaxMs = 6000.0;

} // namespace brenn::constants
