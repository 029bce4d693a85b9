// The engine for x86-64-v3 processors (AVX2 and FMA); this file alone is compiled for them.
#define BRENN_ENGINE_COPY engine_x86_64_v3
#include "leveler/engine/ChainEngine.inl"
