/*
 * Splits the meter's painting into a static layer, cached as an image, and a live layer drawn on
 * every paint. paint rebuilds the image only when active, mode or the pixel size differ from what
 * was cached. It then draws the image scaled back to the view and calls paintLive on top. scene
 * builds the MeterScene for the current energy on first use and remakes it when energy changes;
 * inkColour and inkP both go through it.
 */
#include "cardui/VuView.h"

#include "cardui/MeterScene.h"

namespace cardui
{

VuView::VuView() = default;

VuView::~VuView() = default;

const MeterScene& VuView::scene() const
{
    // A new scene is made on first use and whenever energy differs from the value the current one
    // was made for.
    if (madeScene == nullptr || madeFor != energy)
    {
        madeScene = makeMeterScene (energy);
        madeFor = energy;
    }

    return *madeScene;
}

juce::Colour VuView::inkColour() const
{
    return scene().inkColour();
}

void VuView::inkP (juce::Graphics& g, const juce::Path& path, float width, float phase, float amplitude) const
{
    scene().inkP (g, path, width, phase, amplitude);
}

juce::String VuView::caption (MeterMode mode)
{
    switch (mode)
    {
        case MeterMode::GainReduction: return "GAIN REDUCTION";
        case MeterMode::Output:        return "OUTPUT";
        case MeterMode::Off:           break;
    }

    // Off, and any mode value not matched above, reads METER OFF.
    return "METER OFF";
}

void VuView::paint (juce::Graphics& g)
{
    // Nothing to show, and no sensible pixel ratio, in a view without area.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto active = activeSource ? activeSource() : true;
    const auto mode = modeSource ? modeSource() : MeterMode::GainReduction;

    // The scale never goes below 1. Example: a 200 by 100 view at a ratio of 2 gets a 400 by 200
    // image, drawn back at a scale of 0.5.
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    // The static layer depends on active and mode, so a change in either forces a rebuild just as
    // a size change does.
    const auto stale = cache.isNull() || cachedActive != active || cachedMode != mode
                    || cache.getWidth() != pixelWidth || cache.getHeight() != pixelHeight;

    if (stale)
    {
        cache = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
        juce::Graphics imageGraphics (cache);
        imageGraphics.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) getWidth(),
                                                                  (float) pixelHeight / (float) getHeight()));
        paintStatic (imageGraphics, active, mode);
        cachedActive = active;
        cachedMode = mode;
    }

    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (cache,
                            juce::AffineTransform::scale ((float) getWidth() / (float) pixelWidth,
                                                          (float) getHeight() / (float) pixelHeight),
                            false);
    g.restoreState();

    paintLive (g);
}

void VuView::resized()
{
    // Dropping the image makes the next paint rebuild it at the new size.
    cache = juce::Image();
}

} // namespace cardui
