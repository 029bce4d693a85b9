// Rendering one meter scene into a fresh image, as the meter does when its state or size changes.
// A slow rebuild shows as a stutter when the user switches the meter mode.

#include "cardui/MeterScene.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void renderScene (benchmark::State& state, cardui::Energy energy)
{
    const auto scale = (int) state.range (0);

    const auto scene = cardui::makeMeterScene (energy);
    const auto geo = cardui::VuView::Geo::from ({ 0, 0, 388, 238 });

    for (auto _ : state)
    {
        juce::Image image (juce::Image::ARGB, 388 * scale, 238 * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));

        scene->paint (g, geo);

        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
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

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
