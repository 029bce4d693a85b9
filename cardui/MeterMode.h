#pragma once

#include <cstdint>

namespace cardui
{

// What the meter shows. Stored in an atomic between the audio thread and the editor, so it stays a
// plain enum; what each mode needs to know about itself is said once, in the functions below it.
enum class MeterMode : std::uint8_t
{
    Off,            // no drive: the needle rests and the dial is unlit
    GainReduction,  // the gain change read on the VU scale: no change reads 0 VU
    Output          // the output level against a 0 VU reference of -18 dBFS
};

// The RMS level that reads 0 VU in a mode that measures level: -18 dBFS for Output. The other modes
// measure no level and answer 0.
constexpr double zeroVuReference (MeterMode mode) noexcept
{
    return mode == MeterMode::Output ? 0.12589254117941673 : 0.0;
}

} // namespace cardui
