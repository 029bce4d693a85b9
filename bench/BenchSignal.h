#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A fixed stereo test signal: noise whose level swings by about 30 dB a few times a second, so the
// detector, the envelope's attack and the cell's dynamic releases all get exercised.
inline std::vector<float> makeBenchSignal (int frames, double sampleRate)
{
    std::vector<float> interleaved ((size_t) frames * 2);
    std::uint32_t seed = 12345;
    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) ((seed >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0);
    };
    for (int i = 0; i < frames; ++i)
    {
        const double swing = std::pow (10.0, -1.5 + 1.5 * (0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * 3.0 * i / sampleRate)));
        interleaved[(size_t) i * 2] = (float) (swing * noise());
        interleaved[(size_t) i * 2 + 1] = (float) (swing * noise());
    }
    return interleaved;
}

// The bench signal as two channels of float, as a host hands them over.
struct BenchChannels
{
    std::vector<float> left, right;

    int frames() const noexcept { return (int) left.size(); }
};

inline BenchChannels makeBenchChannels (int frames, double sampleRate)
{
    const auto interleaved = makeBenchSignal (frames, sampleRate);
    BenchChannels channels { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    for (int i = 0; i < frames; ++i)
    {
        channels.left[(size_t) i] = interleaved[(size_t) i * 2];
        channels.right[(size_t) i] = interleaved[(size_t) i * 2 + 1];
    }
    return channels;
}

// Walks through the signal block after block, starting again from its beginning when it runs out.
struct BenchBlocks
{
    int frames = 0;
    int position = 0;

    // The next block's length: blockSize, or what is left before the end. It starts at position.
    int length (int blockSize) const noexcept { return blockSize < frames - position ? blockSize : frames - position; }

    void advance (int n) noexcept { position = position + n == frames ? 0 : position + n; }
};
