#pragma once

#include <algorithm>
#include <cmath>

namespace lv2entry
{
    // The host's bypass (LV2's "enabled" port): a linear crossfade between the processed and the dry
    // signal over about 10 ms, so switching never clicks. Fully on, the processed signal passes as it
    // is; fully off, the dry one.
    class HostBypassFade
    {
    public:
        void prepare (double sampleRate) noexcept
        {
            length = std::max (1, (int) std::lround (0.010 * sampleRate));
            position = enabled ? length : 0;
        }

        void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
        void jumpToTarget() noexcept { position = enabled ? length : 0; }

        bool isFullyProcessed() const noexcept { return enabled && position == length; }
        bool isFullyDry() const noexcept { return ! enabled && position == 0; }

        // Mixes `numFrames` of processed output with the dry input in place, one step a frame towards
        // the target.
        void mix (float* const* output, const float* const* dry, int numChannels, int numFrames) noexcept
        {
            const int step = enabled ? 1 : -1;
            const float perStep = 1.0f / (float) length;
            for (int i = 0; i < numFrames; ++i)
            {
                position = std::clamp (position + step, 0, length);
                const float wet = (float) position * perStep;
                for (int ch = 0; ch < numChannels; ++ch)
                    output[ch][i] = dry[ch][i] + wet * (output[ch][i] - dry[ch][i]);
            }
        }

    private:
        int length = 480;
        int position = 480;   // frames of the fade behind us: length is fully processed, 0 fully dry
        bool enabled = true;
    };
}
