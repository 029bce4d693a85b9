#include "leveler/OptoCellDSP.h"

#include <gtest/gtest.h>

TEST (OptoCell, RestStaysAtZero)
{
    brenn::OptoCellDSP cell;
    cell.prepare (48000.0);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (cell.process (0.0), 0.0);
}
