// The engine's fast maths as a copy of the engine compiles it, here for the test's own namespace.
#define BRENN_ENGINE_COPY engine_under_test
#include "leveler/engine/FastMath.h"
#include "leveler/engine/FixedPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// The engine's exp and log are held to the C library's over every range the chain can feed them, on
// a dense sweep plus the awkward points (table slice edges, powers of two, the clamps).
namespace
{
    namespace fastmath = brenn::engine_under_test::fastmath;
    using brenn::engine_under_test::Doubles2;
    using brenn::engine_under_test::Doubles4;
    using brenn::engine_under_test::load;

    // f on four values at once, and on two and two, against f on each alone.
    template <typename Many, typename One>
    void expectSameAsOneAtATime (const double (&four)[4], Many many, One one, const char* what)
    {
        const Doubles4 quad = many (load<Doubles4> (four));
        const Doubles2 low = many (load<Doubles2> (four)), high = many (load<Doubles2> (four + 2));
        const double pairs[4] { low[0], low[1], high[0], high[1] };
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ (quad[k], one (four[k])) << what << ", four at a time, x " << four[k];
            ASSERT_EQ (pairs[k], one (four[k])) << what << ", two at a time, x " << four[k];
        }
    }

    struct Range
    {
        const char* name;
        double from, to;
    };

    template <typename Check>
    void sweep (const Range& range, Check check)
    {
        constexpr int steps = 200000;
        for (int i = 0; i <= steps; ++i)
            check (range.from + (range.to - range.from) * i / steps);
    }
}

TEST (FastMath, ExpStaysWithinAFewUnitsInTheLastPlaceOfTheLibrary)
{
    const Range ranges[] {
        { "cell gain, dB to nepers", -40.0, 3.0 },
        { "tiny arguments", -1.0e-3, 1.0e-3 },
        { "envelope attack", -60.0, 0.0 },
        { "everything the clamp lets through", -708.0, 709.0 },
    };
    for (const auto& range : ranges)
    {
        double worst = 0.0;
        sweep (range, [&] (double x)
        {
            const double expected = std::exp (x);
            worst = std::max (worst, std::abs (fastmath::exp (x) - expected) / expected);
        });
        EXPECT_LT (worst, 4.0e-16) << range.name;
    }

    EXPECT_EQ (fastmath::exp (0.0), 1.0);   // a cell at rest multiplies by exactly 1
    EXPECT_EQ (fastmath::exp (-1000.0), fastmath::exp (-708.0));
    EXPECT_GT (fastmath::exp (-1000.0), 0.0);
    EXPECT_TRUE (std::isfinite (fastmath::exp (1000.0)));
    EXPECT_EQ (fastmath::exp (std::nan ("")), fastmath::exp (-708.0));

    // Two or four at a time give exactly what one at a time gives, clamps and NaN included.
    for (double x = -800.0; x < 800.0; x += 0.0137)
    {
        const double four[] { x, -x * 0.03, std::nextafter (x * 1e-3, 0.0), x > 700.0 ? std::nan ("") : x * 1e-9 };
        expectSameAsOneAtATime (four, [] (auto v) { return fastmath::exp (v); }, [] (double v) { return fastmath::exp (v); }, "exp");
    }
}

TEST (FastMath, LogStaysWithinAFewUnitsInTheLastPlaceOfTheLibrary)
{
    const Range ranges[] {
        { "around 1", 0.5, 2.0 },
        { "detector levels", 1.0e-10, 10.0 },
        { "overshoot ratios", 1.0, 1.0e6 },
    };
    for (const auto& range : ranges)
    {
        double worst = 0.0;
        sweep (range, [&] (double x)
        {
            const double expected = std::log (x);
            worst = std::max (worst, std::abs (fastmath::log (x) - expected) / std::max (1.0, std::abs (expected)));
        });
        EXPECT_LT (worst, 4.0e-16) << range.name;   // of the result, or absolute where the result is small
    }

    // Relative to the result wherever the result is not small.
    double worstRelative = 0.0;
    for (double x = 1.0e-300; x < 1.0e300; x *= 1.0007)
        if (std::abs (std::log (x)) >= 1.0)
            worstRelative = std::max (worstRelative, std::abs (fastmath::log (x) / std::log (x) - 1.0));
    EXPECT_LT (worstRelative, 3.0e-16);

    // Every slice edge of the table, and the powers of two.
    for (int e = -1000; e <= 1000; e += 37)
        for (int slice = 0; slice <= 64; ++slice)
        {
            const double x = std::ldexp (1.0 + slice / 64.0, e);
            for (double y : { x, std::nextafter (x, 0.0) })
                ASSERT_NEAR (fastmath::log (y), std::log (y), 4.0e-16 * std::max (1.0, std::abs (std::log (y))))
                    << "x " << y;
        }
    EXPECT_EQ (fastmath::log (1.0), 0.0);

    // Two or four at a time give exactly what one at a time gives.
    for (double x = 1.0e-12; x < 1.0e12; x *= 1.0013)
    {
        const double four[] { x, std::nextafter (x, 0.0), x * 1.25, 1.0 / x };
        expectSameAsOneAtATime (four, [] (auto v) { return fastmath::log (v); }, [] (double v) { return fastmath::log (v); }, "log");
    }
}

TEST (FastMath, OnePoleCoefficientIsAccurateForTinyAndLargeArguments)
{
    const Range ranges[] { { "series side", 0.0, 1.0 / 512.0 }, { "exp side", 1.0 / 512.0, 50.0 } };
    for (const auto& range : ranges)
    {
        double worst = 0.0;
        sweep (range, [&] (double x)
        {
            if (x > 0.0)
                worst = std::max (worst, std::abs (fastmath::oneMinusExpNeg (x) / -std::expm1 (-x) - 1.0));
        });
        EXPECT_LT (worst, 2.0e-13) << range.name;
    }
    EXPECT_EQ (fastmath::oneMinusExpNeg (0.0), 0.0);
}

TEST (FastMath, FixedPowerMatchesTheLibrarysPow)
{
    struct Row
    {
        const char* name;
        double exponent;
        double from, to;
    };
    const Row rows[] {
        { "the cell's depth law", 0.48, 1.0e-6, 200.0 },
        { "square root", 0.5, 1.0e-3, 1.0e3 },
        { "near 1", 0.48, 0.9, 1.1 },
    };
    for (const auto& row : rows)
    {
        const fastmath::FixedPower power { (long double) row.exponent };
        double worst = 0.0;
        for (double x = row.from; x < row.to; x *= 1.0001)
        {
            const double expected = std::pow (x, row.exponent);
            worst = std::max (worst, std::abs (power (x) / expected - 1.0));

            // Two or four at a time give exactly the same.
            const double four[] { x, x * 1.5, x * 0.75, x * 3.0 };
            expectSameAsOneAtATime (four, [&] (auto v) { return power (v); }, [&] (double v) { return power (v); }, row.name);
        }
        EXPECT_LT (worst, 1.0e-14) << row.name;
    }

    // Outside the exponent range the power is that of the nearest value inside it, and still finite.
    const fastmath::FixedPower power { 0.48L };
    EXPECT_TRUE (std::isfinite (power (1.0e-300)));
    EXPECT_LT (power (1.0e-300), 1.0e-36);
}
