#pragma once

#include <cstdint>

// The plug-ins the LV2 bundle offers: one binary, one URI per channel layout, since LV2 ports are fixed.
// The stereo one keeps the port indices and symbols of the first release, so its saved sessions load.
namespace lv2entry
{
    struct Variant
    {
        const char* uri;
        const char* name;
        int numChannels;
    };

    inline constexpr const char* pluginUri = ORVANE_LV2_URI;
    inline constexpr const char* uiUri = ORVANE_LV2_URI ":UI";

    // The first release's state key; its value is the processor's state as the framework's base64 text.
    inline constexpr const char* stateKey = ORVANE_LV2_URI ":StateString";

    // Beside it, the port values that state's parameter values came from ("symbol=value" lines): a
    // host restores its own port values too, and a port that holds another value than this wins.
    inline constexpr const char* portValuesKey = ORVANE_LV2_URI ":PortValues";

    inline constexpr Variant variants[] { { ORVANE_LV2_URI, "Orvane", 2 },
                                          { ORVANE_LV2_URI ":mono", "Orvane Mono", 1 } };

    // Port indices of one variant: audio, then the ports the first release had, then one control input
    // per parameter in the host's parameter order, then the meters.
    struct PortLayout
    {
        uint32_t numChannels;
        uint32_t numParameters;

        uint32_t audioIn (uint32_t channel) const noexcept { return channel; }
        uint32_t audioOut (uint32_t channel) const noexcept { return numChannels + channel; }
        uint32_t controlIn() const noexcept { return 2 * numChannels; }
        uint32_t controlOut() const noexcept { return controlIn() + 1; }
        uint32_t latency() const noexcept { return controlIn() + 2; }
        uint32_t freeWheeling() const noexcept { return controlIn() + 3; }
        uint32_t enabled() const noexcept { return controlIn() + 4; }
        uint32_t parameter (uint32_t index) const noexcept { return controlIn() + 5 + index; }
        uint32_t gainReduction() const noexcept { return parameter (numParameters); }
        uint32_t outputLevel() const noexcept { return gainReduction() + 1; }
        uint32_t numPorts() const noexcept { return outputLevel() + 1; }

        bool isParameter (uint32_t port) const noexcept { return port >= parameter (0) && port < gainReduction(); }
        uint32_t parameterIndex (uint32_t port) const noexcept { return port - parameter (0); }
    };

    // What the meter ports read at rest and at their floor.
    inline constexpr float outputLevelFloorDb = -90.0f;
}
