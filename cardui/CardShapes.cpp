/*
 * Shapes shared by the card's painting. polygon joins points into one closed outline, and
 * paintBanner uses it for the slanted, gradient-filled banner with its centred line of text.
 */
#include "cardui/CardShapes.h"

#include "cardui/Lettering.h"

namespace cardui
{

juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;

    for (auto p : points)
    {
        // The first point opens the subpath, and each later point draws a line to it.
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);

        first = false;
    }

    path.closeSubPath();
    return path;
}

void paintBanner (juce::Graphics& g, const Theme& t, float top, const juce::String& text)
{
    const auto bottom = top + 17.0f;
    // The top runs from 59 to 388 and the bottom from 52 to 381, so the banner leans 7 units left
    // at its foot.
    const auto banner = polygon ({ { 59.0f, top }, { 388.0f, top }, { 381.0f, bottom }, { 52.0f, bottom } });

    juce::ColourGradient slate (t.bannerFrom, 52.0f, 0.0f, t.bannerTo, 388.0f, 0.0f, false);
    slate.addColour (0.5, t.bannerFrom.brighter (0.25f));
    g.setGradientFill (slate);
    g.fillPath (banner);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.strokePath (banner, juce::PathStrokeType (0.7f));

    g.setColour (t.bannerText);
    g.setFont (gill (11.0f, "SemiBold Italic"));
    // The text box spans the banner's full width, and text too long for it is cut off without an
    // ellipsis.
    g.drawText (text, juce::Rectangle<float> (52.0f, top, 336.0f, 17.0f), juce::Justification::centred, false);
}

} // namespace cardui
