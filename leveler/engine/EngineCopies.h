#pragma once

namespace brenn::engine
{

struct ChainState;

// One compiled copy of the engine: the same chain built for one instruction set.
struct EngineCopy
{
    const char* name;
    bool (*runsHere)() noexcept;   // whether this processor has the instructions the copy uses
    void (*processFrame) (ChainState&, const double* in, double* out, const double* key, int numKeyChannels) noexcept;
    void (*processBlock) (ChainState&, float* const* audio, int numFrames, const float* const* key, int numKeyChannels) noexcept;
};

struct EngineCopyList
{
    const EngineCopy* first;
    int count;

    const EngineCopy* begin() const noexcept { return first; }
    const EngineCopy* end() const noexcept { return first + count; }
};

// Every copy this build holds, the plainest first. Tests run each one the machine can run.
EngineCopyList engineCopies() noexcept;

// The widest copy this processor runs, chosen once when the library is loaded.
const EngineCopy& chosenEngineCopy() noexcept;

} // namespace brenn::engine
