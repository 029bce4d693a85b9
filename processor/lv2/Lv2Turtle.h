#pragma once

#include <juce_core/juce_core.h>

namespace lv2entry
{
    // Writes the bundle's metadata (manifest.ttl, orvane.ttl) into `bundle`, from the processor's own
    // parameter list, so the ports can never disagree with the parameters. `binaryName` is the plug-in
    // library's file name inside the bundle.
    juce::Result writeTurtle (const juce::File& bundle, const juce::String& binaryName);
}
