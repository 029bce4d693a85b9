// The engine for any x86-64 processor (SSE2).
#define BRENN_ENGINE_COPY engine_x86_64
#include "leveler/engine/ChainEngine.inl"
