#pragma once

namespace brenn
{

// One first-order IIR section in direct form I. Every filter of the chain is one of these: the shelves
// of the detector, the emphasis pair and the output high-pass.
struct FirstOrderSection
{
    double sampleRate = 48000.0;
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // Shelf from the analogue prototype (s + g·ω) / (s + ω): gain dcGain at DC, unity at the top.
    void designShelf (double frequencyHz, double dcGain) noexcept;

    // High-pass from the prototype s / (s + ω).
    void designHighPass (double frequencyHz) noexcept;

    void makePassThrough() noexcept { b0 = 1.0; b1 = 0.0; a1 = 0.0; }
    void clearHistory() noexcept { x1 = 0.0; y1 = 0.0; }
};

} // namespace brenn
