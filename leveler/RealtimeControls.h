#pragma once

namespace brenn
{

// The controls the processor hands to the chain once per block.
struct RealtimeControls
{
    double peakReduction = 0.36;       // 0 to 1
    double gain = 0.49615478515625;    // make-up control, 0 to 1
    double hfEmphasis = 1.0;           // 0 to 1; 1 is no emphasis
    double mix = 1.0;                  // 0 dry to 1 fully processed
    bool limit = false;                // false: compress
    bool bypassed = false;

    // The detector's options; these defaults leave the chain exactly as it was without them.
    double detectorHighPassHz = 0.0;   // 0: off; else a second-order Butterworth high-pass's corner
    bool dualMono = false;             // false: one envelope, gain and cell for both channels
    bool keyListen = false;            // true: the output is what the detector hears, after its high-pass
                                       // and at unity gain; bypassed still passes the input
};

} // namespace brenn
