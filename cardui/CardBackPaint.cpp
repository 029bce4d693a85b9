#include "cardui/CardShapes.h"
#include "cardui/CardSurface.h"
#include "cardui/Lettering.h"

namespace cardui
{

namespace
{
    // The card's energy large in the open space under the rows, inside two fine rings: the back's
    // emblem. It needs room to breathe, so a crowded back goes without.
    void paintEmblem (juce::Graphics& g, const Theme& t, Energy energy, float top, float bottom)
    {
        if (bottom - top < 100.0f)
            return;

        const juce::Point<float> centre (220.0f, (top + bottom) * 0.5f);
        g.setColour (t.rule);
        g.drawEllipse (juce::Rectangle<float> (104.0f, 104.0f).withCentre (centre), 0.5f);
        g.drawEllipse (juce::Rectangle<float> (92.0f, 92.0f).withCentre (centre), 0.8f);
        drawEnergy (g, centre, 30.0f, energy);
    }
} // namespace

void CardSurface::paintBack (juce::Graphics& g)
{
    const auto& t = spec.theme;
    const auto& back = spec.back;

    // The back's title where the front has its name, and the same energy disc.
    g.setColour (t.text);
    g.setFont (gill (31.0f, "Bold"));
    g.drawText (back.title, juce::Rectangle<float> (24.0f, 20.0f, 350.0f, 40.0f), juce::Justification::centredLeft, true);
    drawEnergy (g, { 406.0f, 42.0f }, 14.0f, spec.energy);

    paintBanner (g, t, 66.0f, back.caption);

    g.setColour (t.rule);

    for (int i = 1; i < backRows.size(); ++i)
        g.drawHorizontalLine (backRows[i]->getY(), 36.0f, 404.0f);

    if (back.note)
    {
        const auto box = noteArea.toFloat();
        g.drawRoundedRectangle (box, 3.0f, 0.8f);

        g.setColour (t.textDim);
        g.setFont (gill (10.0f, "SemiBold"));
        g.drawText (back.noteHeading.toUpperCase(), juce::Rectangle<float> (box.getX() + 12.0f, box.getY() + 7.0f, box.getWidth() - 24.0f, 13.0f),
                    juce::Justification::centredLeft, true);

        g.setColour (t.text);
        g.setFont (gill (17.0f, "SemiBold"));
        g.drawText (back.note(), juce::Rectangle<float> (box.getX() + 12.0f, box.getY() + 21.0f, box.getWidth() - 24.0f, 24.0f),
                    juce::Justification::centredLeft, true);
    }

    paintEmblem (g, t, spec.energy, (float) noteArea.getBottom(), 544.0f);
    paintSlotBand (g, backSlots);
    paintCredits (g);
}

} // namespace cardui
