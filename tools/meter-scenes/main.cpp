// orvane-meter-scenes [output directory]
//
// Draws each of the meter's scenes into PNG files at the card's meter size and at twice that, once
// alone and once under a plain stand-in of the housing and the dial window, for a person to look at.

#include "cardui/MeterScene.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
struct Scene
{
    const char* name;
    cardui::Energy energy;
};

// Where the meter itself will stand: the housing and the dial window, filled flat and outlined.
void paintStandIn (juce::Graphics& g, const cardui::MeterScene& scene, const cardui::VuView::Geo& geo)
{
    g.setColour (scene.housingColours().fill);
    g.fillRoundedRectangle (geo.housing, 24.0f);
    g.setColour (scene.inkColour());
    g.drawRoundedRectangle (geo.housing, 24.0f, 3.2f);

    g.setColour (juce::Colour (0xfff6e8c2));
    g.fillRoundedRectangle (geo.window, 12.0f);
    g.setColour (scene.inkColour());
    g.drawRoundedRectangle (geo.window, 12.0f, 3.0f);
}

bool render (const Scene& scene, int scale, bool withStandIn, const juce::File& directory)
{
    const auto world = cardui::makeMeterScene (scene.energy);

    juce::Image image (juce::Image::ARGB, 388 * scale, 238 * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        const auto geo = cardui::VuView::Geo::from ({ 0, 0, 388, 238 });
        world->paint (g, geo);

        if (withStandIn)
            paintStandIn (g, *world, geo);
    }

    const auto file = directory.getChildFile (juce::String (scene.name) + (withStandIn ? "-meter" : "")
                                              + "-" + juce::String (scale) + "x.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const auto directory = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File::getCurrentWorkingDirectory().getChildFile ("meter-scenes");
    directory.createDirectory();

    const Scene scenes[] { { "storm", cardui::Energy::Storm },
                           { "night", cardui::Energy::Night },
                           { "steel", cardui::Energy::Steel } };
    bool ok = true;

    for (const auto& scene : scenes)
        for (int scale : { 1, 2 })
            for (bool withStandIn : { false, true })
                ok = render (scene, scale, withStandIn, directory) && ok;

    return ok ? 0 : 1;
}
