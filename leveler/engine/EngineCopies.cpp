#include "leveler/engine/EngineCopies.h"

#include "leveler/engine/ChainState.h"

// Each copy is ChainEngine.inl compiled in a source file of its own, for its instruction set, in a
// namespace of its own, so no function of one copy can stand in for a function of another.
#define BRENN_DECLARE_ENGINE_COPY(copy)                                                               \
    namespace brenn::copy                                                                             \
    {                                                                                                 \
        void processFrame (engine::ChainState&, const double* in, double* out, const double* key,    \
                           int numKeyChannels) noexcept;                                              \
        void processBlock (engine::ChainState&, float* const* audio, int numFrames,                  \
                           const float* const* key, int numKeyChannels) noexcept;                     \
    }

#if BRENN_ENGINE_COPIES_X86_64
BRENN_DECLARE_ENGINE_COPY (engine_x86_64)
BRENN_DECLARE_ENGINE_COPY (engine_x86_64_v3)
#else
BRENN_DECLARE_ENGINE_COPY (engine_portable)
#endif

namespace brenn::engine
{

namespace
{
    bool always() noexcept { return true; }

   #if BRENN_ENGINE_COPIES_X86_64
    // x86-64-v3: AVX2, FMA and the bit-manipulation sets, on nearly every processor made since 2013.
    // Asked of the processor and of the system, which must save the wide registers. The level's other
    // instructions (MOVBE, LZCNT, F16C) come with these on every such processor, and the chain's code
    // has no use for them.
    bool hasX86_64_v3() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
               && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2");
    }

    const EngineCopy copies[] {
        { "x86-64", always, engine_x86_64::processFrame, engine_x86_64::processBlock },
        { "x86-64-v3", hasX86_64_v3, engine_x86_64_v3::processFrame, engine_x86_64_v3::processBlock },
    };
   #else
    const EngineCopy copies[] {
        { "portable", always, engine_portable::processFrame, engine_portable::processBlock },
    };
   #endif

    constexpr int numCopies = (int) (sizeof (copies) / sizeof (copies[0]));

    const EngineCopy& widestThatRunsHere() noexcept
    {
        for (int i = numCopies - 1; i > 0; --i)
            if (copies[i].runsHere())
                return copies[i];
        return copies[0];
    }
}

EngineCopyList engineCopies() noexcept
{
    return { copies, numCopies };
}

const EngineCopy& chosenEngineCopy() noexcept
{
    static const EngineCopy& chosen = widestThatRunsHere();
    return chosen;
}

namespace
{
    // Chosen while the library loads, so that no audio thread is ever the first to ask.
    [[maybe_unused]] const EngineCopy& chosenAtLoad = chosenEngineCopy();
}

} // namespace brenn::engine
