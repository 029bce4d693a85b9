// The engine's envelope attack as a copy of the engine compiles it, here for the test's own namespace.
#define BRENN_ENGINE_COPY engine_under_test
#include "leveler/EnvelopeAttackTable.h"
#include "leveler/engine/EnvelopeAttackCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    using brenn::EnvelopeAttackTable;
    using brenn::engine_under_test::envelopeAttack;
    using brenn::engine_under_test::envelopeAttackByFormula;
    using brenn::engine_under_test::envelopeAttackCurve;

    std::unique_ptr<EnvelopeAttackTable> preparedAttack (double rate)
    {
        auto table = std::make_unique<EnvelopeAttackTable>();
        brenn::prepareEnvelopeAttack (*table, rate);
        return table;
    }
}

// The envelope's attack is prepared as polynomials per sample rate; they must follow the formula
// closely at every rate a host may use, over the whole range of overshoots they cover.
TEST (EnvelopeAttack, PreparedCurveFollowsTheFormulaAtEveryRate)
{
    struct Row
    {
        double rate;
        double maxRelativeError;
    };
    const Row rows[] { { 8000.0, 3.0e-9 }, { 22050.0, 1.5e-9 }, { 44100.0, 5.0e-10 }, { 48000.0, 5.0e-10 },
                       { 88200.0, 5.0e-10 }, { 96000.0, 5.0e-10 }, { 192000.0, 5.0e-10 }, { 384000.0, 5.0e-10 } };

    for (const auto& row : rows)
    {
        const auto attack = preparedAttack (row.rate);

        double worst = 0.0, worstY = 0.0;
        for (double y = std::ldexp (1.0, -EnvelopeAttackTable::octaves); y < 1.0; y *= 1.0001)
        {
            const long double r = -10.0L * std::log10 ((long double) y);
            const long double k = -std::expm1 (-(1.0L + r * r * r) / (0.003L * row.rate));
            const auto exact = (double) (y + (1.0L - y) * k);
            const double error = std::abs (envelopeAttackCurve (*attack, y) / exact - 1.0);
            if (error > worst)
            {
                worst = error;
                worstY = y;
            }
        }
        EXPECT_LT (worst, row.maxRelativeError) << row.rate << " Hz, worst at envelope/peak " << worstY;

        // An envelope that has reached the peak stays there.
        EXPECT_EQ (envelopeAttackCurve (*attack, 1.0), 1.0) << row.rate << " Hz";
    }
}

TEST (EnvelopeAttack, StepsLikeTheFormulaInsideAndBeyondTheTable)
{
    const auto attack = preparedAttack (48000.0);

    struct Row
    {
        double envelope, peak;
    };
    // Tiny and huge overshoots; beyond 2^16 the formula itself is used.
    const Row rows[] { { 0.999999, 1.0 }, { 0.5, 1.0 }, { 0.01, 0.9 }, { 1.0e-9, 1.0 }, { 2.0e-12, 3.0 } };
    for (const auto& row : rows)
    {
        const double tableStep = envelopeAttack (*attack, row.envelope, row.peak, 1.0 / row.peak);
        const double formulaStep = envelopeAttackByFormula (*attack, row.envelope, row.peak);
        EXPECT_NEAR (tableStep / formulaStep, 1.0, 5.0e-10) << row.envelope << " towards " << row.peak;
        EXPECT_GT (tableStep, row.envelope);
        EXPECT_LE (tableStep, row.peak * (1.0 + 1.0e-15));
    }
}
