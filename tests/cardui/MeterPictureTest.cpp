#include "MeterTestSupport.h"

#include "support/GoldenImage.h"

#include "cardui/VuView.h"

#include <gtest/gtest.h>

namespace
{
    using cardui::Energy;

    // The whole meter in each of its scenes, with the needle, mode and lit flag fixed, held to the
    // pictures in tests/cardui/golden. Each scene shows a different state of the dial, so the captions
    // and the unlit face are held too.
    TEST (MeterPictures, EachSceneLooksAsItsPicture)
    {
        struct Case { const char* name; Energy energy; float needle; cardui::MeterMode mode; bool active; };
        const Case cases[] {
            { "meter-storm", Energy::Storm, 0.62f, cardui::MeterMode::GainReduction, true },
            { "meter-night", Energy::Night, 0.708f, cardui::MeterMode::Output, true },
            { "meter-steel", Energy::Steel, 0.0f, cardui::MeterMode::Off, false },
        };

        for (const auto& c : cases)
        {
            for (const auto scale : { 1, 2 })
            {
                cardui::VuView view;
                view.energy = c.energy;
                view.setBounds (metertest::cardMeter);
                view.needleSource = [&c] { return c.needle; };
                view.modeSource = [&c] { return c.mode; };
                view.activeSource = [&c] { return c.active; };

                const auto image = metertest::render (view.getLocalBounds(), (float) scale,
                                                      [&] (juce::Graphics& g) { view.paint (g); });
                EXPECT_TRUE (golden::matchesPicture (image, juce::String (c.name) + "-" + juce::String (scale) + "x"));
            }
        }
    }
} // namespace
