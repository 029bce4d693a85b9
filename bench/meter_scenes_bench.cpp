// Rendering one meter scene into a fresh image, as the meter does when its state or size changes.
// A slow rebuild shows as a stutter when the user switches the meter mode.

#include "BenchCanvas.h"
#include "cardui/MeterScene.h"

#include <benchmark/benchmark.h>

namespace
{
void renderScene (benchmark::State& state, cardui::Energy energy)
{
    const auto scale = (int) state.range (0);

    const auto scene = cardui::makeMeterScene (energy);
    const auto geo = cardui::VuView::Geo::from ({ 0, 0, 388, 238 });

    for (auto _ : state)
    {
        BenchCanvas canvas (388, 238, scale);
        canvas.paint ([&] (juce::Graphics& g) { scene->paint (g, geo); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

void stormScene (benchmark::State& state) { renderScene (state, cardui::Energy::Storm); }
void nightScene (benchmark::State& state) { renderScene (state, cardui::Energy::Night); }
void steelScene (benchmark::State& state) { renderScene (state, cardui::Energy::Steel); }
} // namespace

BENCHMARK (stormScene)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (nightScene)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (steelScene)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
