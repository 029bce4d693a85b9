#pragma once

namespace brenn
{

// One second-order IIR section in direct form I: the detector's high-pass, which needs the steeper
// slope a first-order section cannot give.
struct SecondOrderSection
{
    double sampleRate = 48000.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Butterworth high-pass (Q = 1/sqrt 2) by the bilinear transform with the corner prewarped, so the
    // corner is exactly 3.01 dB down at any sample rate; held below Nyquist as the first-order ones are.
    void designButterworthHighPass (double frequencyHz) noexcept;

    void clearHistory() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};

} // namespace brenn
