#pragma once

#include <cstdint>

// The plug-ins the LV2 bundle offers: one binary, one URI per channel layout, since LV2 ports are fixed.
// The stereo one keeps the port indices and symbols of the first release, so its saved sessions load;
// the side-chain one is the stereo one with the key's two inputs after every other port.
namespace lv2entry
{
    struct Variant
    {
        const char* uri;
        const char* name;
        int numChannels;
        int numKeyChannels = 0;   // side-chain inputs the detector can hear instead of the main input
    };

    inline constexpr const char* pluginUri = ORVANE_LV2_URI;
    inline constexpr const char* uiUri = ORVANE_LV2_URI ":UI";

    // The first release's state key; its value is the processor's state as the framework's base64 text.
    inline constexpr const char* stateKey = ORVANE_LV2_URI ":StateString";

    // Beside it, the port values that state's parameter values came from ("symbol=value" lines): a
    // host restores its own port values too, and a port that holds another value than this wins.
    inline constexpr const char* portValuesKey = ORVANE_LV2_URI ":PortValues";

    inline constexpr Variant variants[] { { ORVANE_LV2_URI, "Orvane", 2 },
                                          { ORVANE_LV2_URI ":mono", "Orvane Mono", 1 },
                                          { ORVANE_LV2_URI ":sidechain", "Orvane Sidechain", 2, 2 } };

    // Port indices of one variant. Sessions refer to ports by index as well as by symbol, so a port
    // once shipped never moves: audio, then the ports the first release had, the first release's
    // parameters in the host's parameter order and the meters; then the parameters added since, in the
    // same order; then the key's audio inputs, which only the side-chain variant has.
    //
    //   stereo     audio 0-3, in 4, out 5, latency 6, freeWheeling 7, enabled 8, parameters 9-16,
    //              gainReduction 17, outputLevel 18, detector options 19-22
    //   mono       audio 0-1, in 2, out 3, latency 4, freeWheeling 5, enabled 6, parameters 7-14,
    //              gainReduction 15, outputLevel 16, detector options 17-20
    //   sidechain  as stereo, then key inputs 23-24
    struct PortLayout
    {
        uint32_t numChannels;
        uint32_t numParameters;
        uint32_t numKeyChannels = 0;

        static constexpr uint32_t numFirstReleaseParameters = 8;

        uint32_t audioIn (uint32_t channel) const noexcept { return channel; }
        uint32_t audioOut (uint32_t channel) const noexcept { return numChannels + channel; }
        uint32_t controlIn() const noexcept { return 2 * numChannels; }
        uint32_t controlOut() const noexcept { return controlIn() + 1; }
        uint32_t latency() const noexcept { return controlIn() + 2; }
        uint32_t freeWheeling() const noexcept { return controlIn() + 3; }
        uint32_t enabled() const noexcept { return controlIn() + 4; }
        uint32_t gainReduction() const noexcept { return firstParameter() + numEarlyParameters(); }
        uint32_t outputLevel() const noexcept { return gainReduction() + 1; }
        uint32_t keyIn (uint32_t channel) const noexcept { return laterParameter() + numLaterParameters() + channel; }
        uint32_t numPorts() const noexcept { return keyIn (numKeyChannels); }

        uint32_t parameter (uint32_t index) const noexcept
        {
            return index < numEarlyParameters() ? firstParameter() + index
                                                : laterParameter() + (index - numEarlyParameters());
        }

        bool isParameter (uint32_t port) const noexcept
        {
            return (port >= firstParameter() && port < gainReduction())
                   || (port >= laterParameter() && port < keyIn (0));
        }

        uint32_t parameterIndex (uint32_t port) const noexcept
        {
            return port < gainReduction() ? port - firstParameter() : numEarlyParameters() + (port - laterParameter());
        }

        bool isKeyIn (uint32_t port) const noexcept { return port >= keyIn (0) && port < numPorts(); }

    private:
        uint32_t firstParameter() const noexcept { return controlIn() + 5; }
        uint32_t laterParameter() const noexcept { return outputLevel() + 1; }
        uint32_t numEarlyParameters() const noexcept
        {
            return numParameters < numFirstReleaseParameters ? numParameters : numFirstReleaseParameters;
        }
        uint32_t numLaterParameters() const noexcept { return numParameters - numEarlyParameters(); }
    };

    inline PortLayout layoutOf (const Variant& variant, uint32_t numParameters) noexcept
    {
        return { (uint32_t) variant.numChannels, numParameters, (uint32_t) variant.numKeyChannels };
    }

    // What the meter ports read at rest and at their floor.
    inline constexpr float outputLevelFloorDb = -90.0f;
}
