#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// libFuzzer entry: any bytes as saved state. Whatever they are, every parameter stays a finite value
// within its range, and a refused blob changes nothing.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static BrimwoldAudioProcessor processor;

    processor.setStateInformation (data, (int) size);
    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();
        if (! (std::isfinite (v) && v >= 0.0f && v <= 1.0f))
            __builtin_trap();
    }
    return 0;
}
