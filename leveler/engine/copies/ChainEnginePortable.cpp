// The engine for any other processor, as the compiler targets it.
#define BRENN_ENGINE_COPY engine_portable
#include "leveler/engine/ChainEngine.inl"
