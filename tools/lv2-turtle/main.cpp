// orvane-lv2-turtle BUNDLE_DIR BINARY_NAME
//
// Writes the LV2 bundle's metadata at build time, from the processor's own parameter list.

#include "processor/lv2/Lv2Turtle.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: orvane-lv2-turtle BUNDLE_DIR BINARY_NAME\n";
        return 2;
    }

    const auto result = lv2entry::writeTurtle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), argv[2]);
    if (result.failed())
    {
        std::cerr << "orvane-lv2-turtle: " << result.getErrorMessage() << "\n";
        return 1;
    }
    return 0;
}
