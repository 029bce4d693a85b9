/*
 * Caches the owner's whole painting as one image and draws that image scaled back onto the owner's
 * bounds. The image is re-rendered only when renew has marked it stale or its pixel size changes.
 */
#include "cardui/TurnPicture.h"

#include <cmath>

namespace cardui
{

void TurnPicture::paint (juce::Graphics& g)
{
    // The context's pixel ratio is the square root of its area scale; narrowing takes the width's share
    // out of it, and that is put back here.
    const auto squeezed = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Example: with a full-width ratio of 2 and a width share of 0.25, the context reports 1, and
    // 1 / sqrt(0.25) restores 2. The 0.01 floor keeps a zero width from dividing by zero.
    const auto scale = juce::jmax (1.0f, squeezed / std::sqrt (juce::jmax (width, 0.01f)));
    const auto bounds = owner.getLocalBounds();
    const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) bounds.getWidth() * scale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) bounds.getHeight() * scale));

    if (stale || image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
    {
        // A new image is made only on a size change; otherwise the old one is cleared so its old
        // pixels do not show through.
        if (image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
            image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
        else
            image.clear (image.getBounds());

        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) bounds.getWidth(),
                                                                  (float) pixelHeight / (float) bounds.getHeight()));
        owner.paintEntireComponent (imageGraphics, true);
        stale = false;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // This is the inverse of the render transform, so the image lands exactly on the owner's
    // bounds.
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) bounds.getWidth() / (float) pixelWidth,
                                                          (float) bounds.getHeight() / (float) pixelHeight),
                            false);
}

} // namespace cardui
