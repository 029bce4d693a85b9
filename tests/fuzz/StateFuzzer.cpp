#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// libFuzzer entry: any bytes as saved state. Whatever they are, every parameter stays a finite value
// within its range, and a refused blob changes nothing.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and never torn down: the fuzzer ends the process from exit(), when the framework's own
    // statics may already be gone, and tearing these down then frees the framework's lists twice.
    static auto* runtime = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new BrimwoldAudioProcessor();
    juce::ignoreUnused (runtime);

    processor->setStateInformation (data, (int) size);
    for (auto* parameter : processor->getParameters())
    {
        const float v = parameter->getValue();
        if (! (std::isfinite (v) && v >= 0.0f && v <= 1.0f))
            __builtin_trap();
    }
    return 0;
}
