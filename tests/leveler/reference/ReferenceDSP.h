#pragma once

#include "ReferenceOptoCell.h"
#include "leveler/FirstOrderSection.h"
#include "leveler/RealtimeControls.h"

namespace brenn::reference
{

// The leveler written the plain way: one channel at a time, every transcendental from the standard
// library, every control-derived value recomputed on every frame. Slow, but easy to check against the
// maths; the product's chain is tested against it.
class ReferenceDSP
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int numChannels) noexcept;
    void setControls (const RealtimeControls& newControls) noexcept;
    void processSample (const double* in, double* out) noexcept;

    double getCellGainDb() const noexcept { return cellGainDb; }
    double getEnvelope() const noexcept { return envelope; }
    const ReferenceOptoCell& getCell() const noexcept { return cell; }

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
    ReferenceOptoCell cell;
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

} // namespace brenn::reference
