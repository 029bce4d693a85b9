#pragma once

#include "leveler/FirstOrderSection.h"
#include "leveler/Pair.h"

namespace brenn
{

// The same first-order section for both channels, run on both at once. Designs come from
// FirstOrderSection; the arithmetic is its direct form I, channel for channel.
struct StereoSection
{
    Pair b0 = Pair::both (1.0), b1 = Pair::zero(), a1 = Pair::zero();
    Pair x1 = Pair::zero(), y1 = Pair::zero();

    Pair process (Pair x) noexcept
    {
        const Pair y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // Takes the coefficients of a designed section for both channels; the histories stay.
    void setCoefficients (const FirstOrderSection& design) noexcept
    {
        b0 = Pair::both (design.b0);
        b1 = Pair::both (design.b1);
        a1 = Pair::both (design.a1);
    }

    void makePassThrough() noexcept { setCoefficients (FirstOrderSection {}); }
    void clearHistory() noexcept { x1 = Pair::zero(); y1 = Pair::zero(); }

    // One channel's view, for inspection.
    FirstOrderSection channel (int ch) const noexcept
    {
        const auto pick = [ch] (Pair s) { return ch == 0 ? s.first() : s.second(); };
        FirstOrderSection s;
        s.b0 = pick (b0);
        s.b1 = pick (b1);
        s.a1 = pick (a1);
        s.x1 = pick (x1);
        s.y1 = pick (y1);
        return s;
    }
};

} // namespace brenn
