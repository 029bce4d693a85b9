#pragma once

#include "leveler/RealtimeDSP.h"

#include <cstddef>
#include <vector>

// The leveler's maths applied to planar float audio exactly as the plug-in's block loop applies it:
// the controls handed over at the start of every block, one frame at a time in double precision,
// narrowed to float on the way out. Tests compare what hosts and tools produce against it.
inline void levelLikeThePlugin (std::vector<std::vector<float>>& audio, double sampleRate,
                                const brenn::RealtimeControls& controls, int blockSize)
{
    const int channels = (int) audio.size();
    const int frames = channels > 0 ? (int) audio[0].size() : 0;

    brenn::RealtimeDSP dsp;
    dsp.prepare (sampleRate, channels);

    double in[2] {}, out[2] {};
    for (int i = 0; i < frames; ++i)
    {
        if (i % blockSize == 0)
            dsp.setControls (controls);
        for (int ch = 0; ch < channels && ch < 2; ++ch)
            in[ch] = audio[(std::size_t) ch][(std::size_t) i];
        dsp.processSample (in, out);
        for (int ch = 0; ch < channels && ch < 2; ++ch)
            audio[(std::size_t) ch][(std::size_t) i] = (float) out[ch];
    }
}
