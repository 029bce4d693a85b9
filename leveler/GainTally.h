#pragma once

namespace brenn
{

// Every frame's gain change, gathered for an offline tool that reports the leveling of a whole file:
// the deepest and the sum, so the figures do not depend on how the file was cut into blocks. A plug-in
// gathers nothing.
struct GainTally
{
    double deepestDb = 0.0;   // 0 or negative
    double sumDb = 0.0;
    long long frames = 0;

    void add (double gainDb) noexcept
    {
        const double change = gainDb < 0.0 ? gainDb : 0.0;
        deepestDb = change < deepestDb ? change : deepestDb;
        sumDb += change;
        ++frames;
    }

    double meanDb() const noexcept { return frames > 0 ? sumDb / (double) frames : 0.0; }
};

} // namespace brenn
