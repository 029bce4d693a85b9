#include "leveler/RealtimeDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The detector's options must leave the chain at its defaults exactly as it was before they came: the
// same bits out of every compiled copy of the engine, block by block and frame by frame, stereo and mono.
// The fingerprints below were taken from the chain before the options existed. They hold for the
// compiler that took them (GCC 12 on x86-64): another compiler may fuse multiplies and adds differently
// and so give other, equally good bits; there the check has nothing to compare with and is skipped.
namespace
{
    // A fixed program: a bass line, a chord, noise hits and a level that swells by 30 dB, in float.
    std::vector<float> programChannel (int frames, double rate, int channel)
    {
        constexpr double pi = 3.141592653589793;
        std::vector<float> x ((size_t) frames);
        std::uint32_t seed = 4242u + (std::uint32_t) channel;
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            seed = seed * 1664525u + 1013904223u;
            const double noise = (seed >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0;
            const double hit = std::exp (-std::fmod (t, 0.25) * 40.0);
            const double swell = std::pow (10.0, -1.5 * (0.5 + 0.5 * std::sin (2.0 * pi * 0.4 * t)));
            x[(size_t) i] = (float) (0.4 * std::sin (2.0 * pi * 55.0 * t)
                                     + swell * (0.3 * std::sin (2.0 * pi * 220.0 * t + channel) + 0.15 * std::sin (2.0 * pi * 3300.0 * t))
                                     + 0.8 * hit * noise);
        }
        return x;
    }

    // FNV-1a over the bits of every value.
    struct Fingerprint
    {
        std::uint64_t value = 14695981039346656037ull;

        template <typename T>
        void add (T x)
        {
            unsigned char bytes[sizeof (T)];
            std::memcpy (bytes, &x, sizeof (T));
            for (unsigned char b : bytes)
                value = (value ^ b) * 1099511628211ull;
        }
    };

    std::uint64_t fingerprintOf (const brenn::engine::EngineCopy& copy, int channels, bool byBlock)
    {
        constexpr double rate = 48000.0;
        constexpr int frames = 48000, blockSize = 480;
        std::vector<float> audio[2] { programChannel (frames, rate, 0), programChannel (frames, rate, 1) };

        brenn::RealtimeDSP dsp;
        dsp.useEngineCopy (copy);
        dsp.prepare (rate, channels);
        Fingerprint print;

        for (int start = 0; start < frames; start += blockSize)
        {
            dsp.setControls (brenn::RealtimeControls {});
            if (byBlock)
            {
                float* block[2] { audio[0].data() + start, audio[1].data() + start };
                dsp.process (block, blockSize, nullptr, 0);
            }
            else
            {
                for (int i = start; i < start + blockSize; ++i)
                {
                    const double in[2] { audio[0][(size_t) i], audio[1][(size_t) i] };
                    double out[2] {};
                    dsp.processSample (in, out, nullptr, 0);
                    for (int ch = 0; ch < channels; ++ch)
                        print.add (out[ch]);
                }
            }
            print.add (dsp.getCellGainDb());
        }
        if (byBlock)
            for (int ch = 0; ch < channels; ++ch)
                for (float x : audio[ch])
                    print.add (x);
        return print.value;
    }

    struct KnownPrint
    {
        const char* copy;
        int channels;
        bool byBlock;
        std::uint64_t value;
    };
}

TEST (DefaultBits, TheDefaultsGiveTheSameBitsAsTheChainBeforeTheDetectorOptions)
{
   #if defined(__clang__) || ! defined(__GNUC__) || __GNUC__ != 12 || ! defined(__x86_64__)
    GTEST_SKIP() << "the fingerprints were taken with GCC 12 on x86-64";
   #endif
    const KnownPrint known[] {
        { "x86-64", 2, true, 0x041a8a32f03af001ull },
        { "x86-64", 2, false, 0x18e5b4da3edfc3feull },
        { "x86-64", 1, true, 0x8f76156f2ba95bafull },
        { "x86-64-v3", 2, true, 0x4d98446ca808b634ull },
        { "x86-64-v3", 2, false, 0xf403188868d74b94ull },
        { "x86-64-v3", 1, true, 0x60f6da2257cbe192ull },
    };

    int checked = 0;
    for (const auto& copy : brenn::engine::engineCopies())
    {
        if (! copy.runsHere())
            continue;
        for (const auto& row : known)
        {
            if (std::string (row.copy) != copy.name)
                continue;
            const std::uint64_t print = fingerprintOf (copy, row.channels, row.byBlock);
            EXPECT_EQ (print, row.value) << copy.name << ", " << row.channels << " channel(s), "
                                         << (row.byBlock ? "by block" : "frame by frame");
            std::printf ("%s, %d channel(s), %s: 0x%016llxull\n", copy.name, row.channels,
                         row.byBlock ? "by block" : "frame by frame", (unsigned long long) print);
            ++checked;
        }
    }
    EXPECT_GT (checked, 0) << "no fingerprint for any copy this processor runs";
}
