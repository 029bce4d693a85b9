#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// A seeded random schedule of what hosts do to a plug-in: the rate, layout and block sizes of each
// episode, the host's bypass, moments to save and restore state, automation of every parameter every
// 32 samples, and an input full of bursts of silence, denormals, full-scale noise, DC, NaN and infinity.
// The same seed always gives the same schedule.
namespace torture
{

constexpr int numParameters = 12;
constexpr int automationStep = 32;
enum ParameterIndex { peakReduction, gain, compLimit, meter, hfEmphasis, mix, power, bypass,
                      detectorHighPass, stereoLink, key, keyListen };

using Values = std::array<float, numParameters>;

struct Block
{
    int start = 0;
    int size = 0;
    bool hostBypass = false;
    bool stateTrip = false;    // restore the state saved at the last trip, check it, save a new one
};

struct Episode
{
    int index = 0;
    double rate = 48000.0;
    int channels = 2;
    int preparedBlock = 512;
    std::string pattern;
    int frames = 0;
    std::vector<Block> blocks;
    std::vector<Values> automation;                 // one point per 32 samples
    std::vector<std::vector<float>> input;          // planar, frames long
    std::string bursts;

    std::string describe() const
    {
        return "episode " + std::to_string (index) + ": " + (channels == 1 ? "mono" : "stereo") + " at "
             + std::to_string ((int) rate) + " Hz, prepared for " + std::to_string (preparedBlock)
             + ", blocks " + pattern + ", " + std::to_string (frames) + " frames, bursts " + bursts;
    }
};

inline const double rates[] { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
inline const char* const patterns[] { "1", "2", "7", "64", "512", "4096", "varying", "twice the prepared size" };
constexpr int numRates = 7;
constexpr int numPatterns = 8;

// The seed of a run: ORVANE_TORTURE_SEED repeats one, otherwise each run draws a new one.
inline std::uint64_t runSeed()
{
    if (const char* text = std::getenv ("ORVANE_TORTURE_SEED"))
        return std::strtoull (text, nullptr, 10);
    return std::random_device {}() ^ ((std::uint64_t) std::random_device {}() << 32);
}

inline int envInt (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::max (1, std::atoi (text)) : fallback;
}

class Generator
{
public:
    explicit Generator (std::uint64_t seed) : rng (seed) {}

    double uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); }
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (double p) { return uniform (0.0, 1.0) < p; }

    // Values a host could send: floats on a grid of 1/1024 so that every format carries them exactly,
    // choices on their steps; mostly powered and mostly not bypassed, so the leveler has work to do.
    Values randomValues()
    {
        Values v {};
        for (int i : { (int) peakReduction, (int) gain, (int) hfEmphasis, (int) mix })
            v[(size_t) i] = (float) integer (0, 1024) / 1024.0f;
        v[compLimit] = (float) integer (0, 1);
        v[meter] = (float) integer (0, 2) * 0.5f;
        v[power] = chance (0.9) ? 1.0f : 0.0f;
        v[bypass] = chance (0.1) ? 1.0f : 0.0f;
        // The detector's options on their steps; Key External hears the input here, as no host
        // routes a key to it; Key Listen now and then.
        v[detectorHighPass] = (float) integer (0, 5) / 5.0f;
        v[stereoLink] = (float) integer (0, 1);
        v[key] = (float) integer (0, 1);
        v[keyListen] = chance (0.1) ? 1.0f : 0.0f;
        return v;
    }

    // Every rate and every block pattern turn up at least once among the first episodes.
    std::vector<Episode> schedule (int numEpisodes, bool monoAllowed)
    {
        std::vector<int> patternOrder (numPatterns);
        for (int i = 0; i < numPatterns; ++i)
            patternOrder[(size_t) i] = i;
        std::shuffle (patternOrder.begin(), patternOrder.end(), rng);

        std::vector<Episode> episodes;
        for (int i = 0; i < numEpisodes; ++i)
        {
            const int pattern = i < numPatterns ? patternOrder[(size_t) i] : integer (0, numPatterns - 1);
            const double rate = i < numRates ? rates[(i * 3) % numRates] : rates[integer (0, numRates - 1)];
            episodes.push_back (episode (i, rate, pattern, monoAllowed && chance (0.35) ? 1 : 2));
        }
        return episodes;
    }

    Episode episode (int index, double rate, int pattern, int channels)
    {
        Episode e;
        e.index = index;
        e.rate = rate;
        e.channels = channels;
        e.pattern = patterns[pattern];

        const int fixedSizes[] { 1, 2, 7, 64, 512, 4096 };
        const bool fixed = pattern < 6;
        const bool doubled = pattern == 7;
        if (fixed)
            e.preparedBlock = fixedSizes[pattern];
        else if (doubled)
            e.preparedBlock = std::array<int, 4> { 7, 64, 256, 512 }[(size_t) integer (0, 3)];
        else
            e.preparedBlock = std::array<int, 3> { 64, 512, 4096 }[(size_t) integer (0, 2)];

        // Tiny blocks cost a host call each: keep their episodes short.
        const double seconds = uniform (0.08, 0.25);
        e.frames = std::max (256, (int) (rate * seconds));
        if (e.preparedBlock <= 7)
            e.frames = std::min (e.frames, integer (3000, 8000));

        bool bypassed = false;
        for (int start = 0; start < e.frames;)
        {
            int size = e.preparedBlock;
            if (! fixed && ! doubled)
                size = integer (1, e.preparedBlock);
            if (doubled)
                size = chance (0.6) ? 2 * e.preparedBlock : integer (1, e.preparedBlock);
            size = std::min (size, e.frames - start);

            bypassed = bypassed ? ! chance (0.25) : chance (0.04);
            Block b;
            b.start = start;
            b.size = size;
            b.hostBypass = bypassed;
            b.stateTrip = chance (0.03);
            e.blocks.push_back (b);
            start += size;
        }
        e.blocks[e.blocks.size() / 2].stateTrip = true;

        const int points = e.frames / automationStep + 1;
        for (int k = 0; k < points; ++k)
            e.automation.push_back (randomValues());

        fillInput (e);
        return e;
    }

private:
    enum class Burst { silence, denormals, noise, dc, nan, inf };

    static float subnormal (std::uint32_t bits)
    {
        std::uint32_t pattern = (bits & 0x807fffffu) | 1u;   // exponent 0, never zero
        float f;
        std::memcpy (&f, &pattern, sizeof f);
        return f;
    }

    void fillInput (Episode& e)
    {
        const auto frames = (size_t) e.frames;
        e.input.assign ((size_t) e.channels, std::vector<float> (frames));

        // Programme: a tone whose level wanders over 40 dB, with some noise.
        const double hz = uniform (40.0, std::min (3000.0, e.rate * 0.4));
        const double wanderHz = uniform (0.5, 8.0);
        const double phaseStep = 2.0 * 3.141592653589793 * hz / e.rate;
        std::normal_distribution<double> noise (0.0, 0.05);
        for (size_t i = 0; i < frames; ++i)
        {
            const double level = std::pow (10.0, (-20.0 + 20.0 * std::sin (2.0 * 3.141592653589793 * wanderHz * (double) i / e.rate)) / 20.0);
            for (int ch = 0; ch < e.channels; ++ch)
                e.input[(size_t) ch][i] = (float) (level * (std::sin (phaseStep * (double) i + ch) + noise (rng)));
        }

        const char* const names[] { "silence", "denormals", "noise", "DC", "NaN", "infinity" };
        const int numBursts = integer (3, 7);
        for (int b = 0; b < numBursts; ++b)
        {
            const auto kind = (Burst) integer (0, 5);
            const int length = integer (1, std::max (1, e.frames / 6));
            const int start = integer (0, e.frames - 1);
            const int onlyChannel = e.channels > 1 && chance (0.3) ? integer (0, e.channels - 1) : -1;
            const float dc = (float) uniform (-1.0, 1.0);
            const float sign = chance (0.5) ? 1.0f : -1.0f;
            e.bursts += std::string (b > 0 ? ", " : "") + names[(int) kind] + " at " + std::to_string (start);

            for (int i = start; i < std::min (e.frames, start + length); ++i)
                for (int ch = 0; ch < e.channels; ++ch)
                {
                    if (onlyChannel >= 0 && ch != onlyChannel)
                        continue;
                    float& x = e.input[(size_t) ch][(size_t) i];
                    switch (kind)
                    {
                        case Burst::silence:   x = 0.0f; break;
                        case Burst::denormals: x = subnormal ((std::uint32_t) rng()); break;
                        case Burst::noise:     x = (float) uniform (-1.0, 1.0); break;
                        case Burst::dc:        x = dc; break;
                        case Burst::nan:       x = std::numeric_limits<float>::quiet_NaN(); break;
                        case Burst::inf:       x = sign * std::numeric_limits<float>::infinity(); break;
                    }
                }
        }
    }

    std::mt19937_64 rng;
};

} // namespace torture
