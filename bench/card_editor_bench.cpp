// The card's drawing costs. A timer tick repaints only the meter: its cached static image blitted and
// the needle, glints and hub drawn anew, 60 times a second. Moving the pointer repaints the whole
// card. A change of meter mode, lit flag or size rebuilds the meter's static image once. The back is
// drawn whole whenever it is repainted. A turn paints the card into a picture twice (at its start and
// where the sides change) and draws that picture narrower on each of its 15 frames.

#include "BenchCanvas.h"
#include "cardui/CardEditor.h"
#include "cardui/VuView.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::unique_ptr<cardui::VuView> cardMeter (cardui::Energy energy, float& needle)
{
    auto view = std::make_unique<cardui::VuView>();
    view->setSize (388, 238);
    view->energy = energy;
    view->needleSource = [&needle] { return needle; };
    return view;
}

void meterTick (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    float needle = 0.3f;
    auto view = cardMeter (cardui::Energy::Night, needle);
    BenchCanvas canvas (388, 238, scale);
    canvas.paint ([&] (juce::Graphics& g) { view->paint (g); });   // the static image, built once

    for (auto _ : state)
    {
        needle = needle > 0.9f ? 0.1f : needle + 0.01f;
        canvas.paint ([&] (juce::Graphics& g) { view->paint (g); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

void fullCardRepaint (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    BrimwoldAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& card = dynamic_cast<cardui::CardEditor&> (*editor).getSurface();
    BenchCanvas canvas (440, 614, scale);
    canvas.paint ([&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });

    float x = 40.0f;

    for (auto _ : state)
    {
        // The pointer wandering across the card: the foil, sparkles and glare follow it.
        x = x > 400.0f ? 40.0f : x + 3.0f;
        card.pointer = { x, 0.8f * x + 100.0f };
        card.pointerInside = true;
        canvas.paint ([&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

void backRepaint (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    BrimwoldAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& cardEditor = dynamic_cast<cardui::CardEditor&> (*editor);
    cardEditor.turnOver();
    for (int i = 0; i < cardui::CardTurn::frames; ++i)
        cardEditor.timerCallback();

    auto& card = cardEditor.getSurface();
    BenchCanvas canvas (440, 614, scale);
    float x = 40.0f;

    for (auto _ : state)
    {
        x = x > 400.0f ? 40.0f : x + 3.0f;
        card.pointer = { x, 0.8f * x + 100.0f };
        card.pointerInside = true;
        canvas.paint ([&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

// One frame of a turn, averaged over whole turns: the timer's step, which narrows or widens the card, and
// the window's repaint.
void turnFrame (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    BrimwoldAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& cardEditor = dynamic_cast<cardui::CardEditor&> (*editor);
    BenchCanvas canvas (440, 614, scale);

    for (auto _ : state)
    {
        if (! cardEditor.getTurn().isTurning())
            cardEditor.turnOver();

        cardEditor.timerCallback();
        canvas.paint ([&] (juce::Graphics& g) { editor->paintEntireComponent (g, true); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

void staticRebuild (benchmark::State& state, cardui::Energy energy)
{
    const auto scale = (int) state.range (0);
    float needle = 0.3f;
    auto view = cardMeter (energy, needle);
    BenchCanvas canvas (388, 238, scale);

    for (auto _ : state)
    {
        view->resized();
        canvas.paint ([&] (juce::Graphics& g) { view->paint (g); });
        benchmark::DoNotOptimize (canvas.image.getPixelAt (0, 0));
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("scale " + std::to_string (scale));
}

void nightRebuild (benchmark::State& state) { staticRebuild (state, cardui::Energy::Night); }
void stormRebuild (benchmark::State& state) { staticRebuild (state, cardui::Energy::Storm); }
void steelRebuild (benchmark::State& state) { staticRebuild (state, cardui::Energy::Steel); }
} // namespace

BENCHMARK (meterTick)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullCardRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (backRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (turnFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (nightRebuild)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (stormRebuild)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (steelRebuild)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
