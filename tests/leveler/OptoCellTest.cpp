#include "leveler/model/OptoCellModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct PreparedCell : ::testing::Test
    {
        brenn::OptoCellModel cell;
        void SetUp() override { cell.prepare (48000.0); }

        double run (double drive, int frames)
        {
            double level = 0.0;
            for (int i = 0; i < frames; ++i)
                level = cell.process (drive);
            return level;
        }
    };
}

TEST_F (PreparedCell, StaysExactlyAtRestWhileTheDriveIsZero)
{
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (cell.process (0.0), 0.0) << "frame " << i;
    for (int k = 0; k < brenn::OptoCellModel::numBranches; ++k)
        EXPECT_EQ (cell.getBranch (k), 0.0) << "branch " << k;
}

TEST_F (PreparedCell, FollowsATenDecibelStepWithItsFastAndSlowBranches)
{
    struct Row { int framesSoFar; double expectedDb; };
    const Row rows[] { { 48, -7.7630 }, { 240, -8.8649 }, { 4800, -9.5860 }, { 48000, -9.8451 } };

    int done = 0;
    for (const auto& row : rows)
    {
        const double level = run (-10.0, row.framesSoFar - done);
        done = row.framesSoFar;
        EXPECT_NEAR (level, row.expectedDb, 5.0e-5) << "after " << row.framesSoFar << " frames";
    }
}

TEST_F (PreparedCell, ReproducesAHeldDriveAndRecoversBranchByBranch)
{
    run (-10.0, 48000 * 60);
    // The weights sum to 0.9999999999999999 in double: never exactly the drive.
    EXPECT_NEAR (cell.getLevel(), -10.0, 1.0e-9);

    // 1 ms after the drive drops each branch has released along its own time constant: branches 0 and 1
    // are fixed (0.113 ms, 3.63 ms), branches 2 and 3 use the fast (141.9 ms) and 4 and 5 the slow
    // (500 ms) dynamic release, at full length because the drive is back at 0.
    run (0.0, 48);
    const double releaseTaus[] { 0.000113, 0.00363, 0.1419, 0.1419, 0.5, 0.5 };
    for (int k = 0; k < brenn::OptoCellModel::numBranches; ++k)
        EXPECT_NEAR (cell.getBranch (k), -10.0 * std::exp (-0.001 / releaseTaus[k]), 1.0e-6) << "branch " << k;
}

TEST_F (PreparedCell, RecomputesTheSlowAttacksOnFrame1AndEvery32ndFrameAfter)
{
    // Hold a level the slow attacks depend on, then see on which frames entries 4 and 5 change.
    std::vector<int> changedOn;
    double previous4 = cell.getAttackCoeff (4);
    double previous5 = cell.getAttackCoeff (5);
    for (int frame = 1; frame <= 100; ++frame)
    {
        cell.process (-20.0);
        const bool changed = cell.getAttackCoeff (4) != previous4 || cell.getAttackCoeff (5) != previous5;
        if (changed)
            changedOn.push_back (frame);
        previous4 = cell.getAttackCoeff (4);
        previous5 = cell.getAttackCoeff (5);
    }
    // Frame 1 computes from level 0, which equals the prepared values: no visible change there.
    EXPECT_EQ (changedOn, (std::vector<int> { 33, 65, 97 }));
}

TEST (OptoCell, SlowAttacksFollowTheCellsDepthWithinTheirLimits)
{
    struct Row { double heldLevel; double tau4; double tau5; };
    const Row rows[] {
        { 0.0, 0.06011, 5.3567 },
        { -20.0, (0.8651 * -20.0 + 60.11) / 1000.0, 5.3567 * std::exp (0.12994 * -20.0) },
        { -30.0, (0.8651 * -30.0 + 60.11) / 1000.0, 0.15 },   // branch 5 at its floor below -27.52 dB
        { -50.0, 0.02, 0.15 },                                 // branch 4 at its floor below -46.36 dB
    };

    for (const auto& row : rows)
    {
        brenn::OptoCellModel cell;
        cell.prepare (48000.0);
        // Hold the drive long enough for the level to settle, then let one more update happen.
        for (int i = 0; i < 48000 * 60; ++i)
            cell.process (row.heldLevel);

        const auto coeff = [] (double tau) { return 1.0 - std::exp (-1.0 / (tau * 48000.0)); };
        EXPECT_NEAR (cell.getAttackCoeff (4), coeff (row.tau4), 1.0e-7) << "level " << row.heldLevel;
        EXPECT_NEAR (cell.getAttackCoeff (5), coeff (row.tau5), 1.0e-9) << "level " << row.heldLevel;
    }
}
