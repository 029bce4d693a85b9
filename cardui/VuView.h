#pragma once

#include "cardui/CardDescription.h"
#include "cardui/MeterMode.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace cardui
{

class MeterScene;

// The card's analogue VU meter standing in a hand-inked scene. The scene (MeterScene) is chosen by the
// card's energy; everything is laid out from the view's bounds alone, so it scales with the view.
//
// It paints in two layers. The static one (scene, housing, dial, scale and caption) is rendered once
// into an image at the display's pixel size and only redrawn when the lit flag, the mode or the pixel
// size changes, or after resized(). The live one (needle, glints, hub) is drawn on every paint, so the
// editor's 60 Hz timer costs one image blit and a few strokes.
class VuView : public juce::Component
{
public:
    // The meter's layout, derived from the view's bounds for one paint. Angles used with it run clockwise
    // from twelve o'clock: the point at angle a and distance d from the pivot is
    // (pivot.x + d * sin a, pivot.y - d * cos a).
    struct Geo
    {
        juce::Rectangle<float> bounds;  // the view's local bounds
        juce::Rectangle<float> housing; // the meter's case; its feet hang below its bottom edge
        juce::Rectangle<float> window;  // the dial window inside the housing
        juce::Point<float> pivot;       // the needle's pivot, 1 below the window, centred on it
        float radius = 0.0f;            // the scale arc's radius
        float groundY = 0.0f;           // where the scenes' landscapes meet the ground

        static Geo from (juce::Rectangle<int> localBounds) noexcept;
    };

    // Half the needle's swing: 47 degrees, as single precision gives it.
    static constexpr float halfSweep = 47.0f * juce::MathConstants<float>::pi / 180.0f;

    // Needle position (0 rest at the left stop, 1 full scale) to angle in radians; not clamped.
    static float needleAngle (float position) noexcept;

    // A reading in dB on the VU scale to the needle position it sits at: +3 dB is full scale.
    static double scalePosition (double dB) noexcept;

    // The angle of a reading in dB: the needle law applied to the scale law.
    static float scaleAngle (double dB) noexcept;

    VuView();
    ~VuView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The static layer in the view's own coordinates: what the cached image holds.
    void paintStatic (juce::Graphics& g, bool active, MeterMode mode) const;

    // The live layer: needle, glass glints and hub, from the needle source.
    void paintLive (juce::Graphics& g) const;

    // The caption under the scale for a meter mode.
    static juce::String caption (MeterMode mode);

    // The static layer as last rendered; null before the first paint and after resized().
    const juce::Image& cachedImage() const noexcept { return cache; }

    // The scene the meter stands in, made from the energy the first time it is asked for after the
    // energy changed.
    const MeterScene& scene() const;

    // The colour every hand-inked outline of the meter is drawn in: the scene's ink.
    juce::Colour inkColour() const;

    // Ink: strokes the hand-drawn copy of a path in the scene's ink colour.
    void inkP (juce::Graphics& g, const juce::Path& path, float width, float phase, float amplitude) const;

    // Where the meter reads from; the owner sets them before the first paint. A missing source reads as
    // needle 0 (rest), gain reduction and lit.
    std::function<float()> needleSource;
    std::function<MeterMode()> modeSource;
    std::function<bool()> activeSource;

    // The card's energy; set by the owner before the first paint. Chooses the scene and with it the
    // ink. It is read only while the static layer is rendered.
    Energy energy = Energy::Steel;

private:
    void paintHousing (juce::Graphics& g, const Geo& geo) const;
    void paintDial (juce::Graphics& g, const Geo& geo, bool active, MeterMode mode) const;
    void paintScale (juce::Graphics& g, const Geo& geo, MeterMode mode) const;

    // Made lazily, so that an owner may set the energy any time before the static layer is rendered.
    mutable std::unique_ptr<MeterScene> madeScene;
    mutable Energy madeFor = Energy::Steel;

    juce::Image cache;
    bool cachedActive = true;
    MeterMode cachedMode = MeterMode::GainReduction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuView)
};

} // namespace cardui
