/*
 * Builds one processor without preparing it and checks only the name it reports.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorSmoke, NameIsOrvane)
{
    BrimwoldAudioProcessor p;
    EXPECT_EQ (p.getName(), "Orvane");
}
