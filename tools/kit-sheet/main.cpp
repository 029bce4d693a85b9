/*
 * Writes three sheets of the card kit as PNG files at 1x and 2x into one directory: the energy
 * symbols at three sizes, each lettering style with the typeface it resolves to, and a
 * ControlSheet of rows and slots. main sets the processor's parameters before building the sheet,
 * because the sheet's captions describe those values. Hovered states need the sheet on a real
 * window. pointAt moves the system pointer over a target, and controlSheet merges two snapshots so
 * that both the hovered row and the hovered slot appear. Without a display every item is drawn
 * unhovered.
 */
#include "ControlSheet.h"

#include "cardui/Lettering.h"
#include "processor/LevelerCard.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
    // Eight columns of 96 units, one per energy, each with the symbol at three radii and its name
    // below; drawing is in units under a scale transform, so at scale 2 the 768 by 220 sheet is
    // 1536 by 440 pixels.
    juce::Image energySheet (float scale)
    {
        using cardui::Energy;
        // The last entry casts 7 to Energy to show what drawEnergy draws for a value past the
        // named ones.
        const std::pair<Energy, const char*> energies[] {
            { Energy::Neutral, "Neutral" }, { Energy::Steel, "Steel" }, { Energy::Night, "Night" },
            { Energy::Fire, "Fire" }, { Energy::Water, "Water" }, { Energy::Storm, "Storm" },
            { Energy::Mind, "Mind" }, { Energy (7), "7 (out of range)" },
        };
        const float radii[] { 8.5f, 14.0f, 34.0f };
        const float column = 96.0f, top = 16.0f;

        juce::Image image (juce::Image::RGB, juce::roundToInt (8 * column * scale), juce::roundToInt (220.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colour (0xff1c1a24));

        for (int i = 0; i < 8; ++i)
        {
            const auto cx = column * ((float) i + 0.5f);
            auto y = top;

            for (auto r : radii)
            {
                cardui::drawEnergy (g, { cx, y + r }, r, energies[i].first);
                // Each symbol takes its diameter plus a 14 gap; from top 16 the centres fall at
                // 24.5, 61 and 123, and the label starts at 171, inside the 220 height.
                y += 2.0f * r + 14.0f;
            }

            g.setColour (juce::Colour (0xffb9b3c4));
            g.setFont (cardui::gill (11.5f, "Regular"));
            g.drawText (energies[i].second, juce::Rectangle<float> (cx - column * 0.5f, y, column, 16.0f),
                        juce::Justification::centred, false);
        }

        return image;
    }

    // One line per text style the card uses, drawn at its own size and style, with the face the
    // font actually resolved to beside it, so a fallback shows by name or as (default).
    juce::Image letteringSheet (float scale)
    {
        struct Use { const char* where; float height; const char* style; };
        const Use uses[] {
            { "BASIC  (rarity tab)", 10.5f, "Bold Italic" }, { "Orvane  (card title)", 31.0f, "Bold" },
            { "-4.2  (header value)", 32.0f, "Bold" }, { "GR  (header unit)", 12.5f, "Bold" },
            { "Solid-State Opto Leveler  (type line)", 11.0f, "SemiBold Italic" },
            { "Illus. Marlowen  (credit line)", 9.5f, "SemiBold" }, { "003/008  (set line)", 9.5f, "Regular" },
            { "It answers fast, and it keeps the punch.  (flavour)", 9.4f, "Italic" },
            { "Ability  (badge)", 15.0f, "Bold Italic" }, { "Peak Reduction  (row name)", 19.0f, "SemiBold" },
            { "More light into the cell.  (row description)", 11.5f, "Regular" },
            { "3.6  10  100 %  (row value)", 26.0f, "SemiBold" }, { "Comp  Limit  (choice value)", 22.0f, "SemiBold" },
            { "power  bypass  meter  (slot label)", 11.5f, "Regular" }, { "On  Off  GR  Out  (pill)", 14.0f, "SemiBold" },
        };

        juce::Image image (juce::Image::RGB, juce::roundToInt (640.0f * scale), juce::roundToInt (450.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colour (0xff1c1a24));

        auto y = 12.0f;
        for (auto& use : uses)
        {
            const auto font = cardui::gill (use.height, use.style);
            // Lines pack to each font's own height plus 8 instead of a fixed pitch.
            const auto line = font.getHeight() + 8.0f;
            g.setColour (juce::Colour (0xfff2eee6));
            g.setFont (font);
            g.drawText (use.where, juce::Rectangle<float> (16.0f, y, 470.0f, line), juce::Justification::centredLeft, false);

            g.setColour (juce::Colour (0xffb9b3c4));
            g.setFont (cardui::gill (10.0f, "Regular"));
            const auto face = font.getTypefacePtr();
            // A font with no typeface object is labelled (default) rather than dereferenced.
            const auto resolved = face != nullptr ? face->getName() + " " + face->getStyle() : juce::String ("(default)");
            g.drawText (juce::String (use.height) + " " + use.style + " -> " + resolved,
                        juce::Rectangle<float> (490.0f, y, 150.0f, line), juce::Justification::centredLeft, true);
            y += line;
        }

        g.setColour (juce::Colour (0xfff2eee6));
        g.setFont (cardui::rounded (20.0f));
        // The meter scale numbers follow the list, in the rounded face instead of gill.
        g.drawText ("-20 -10 -7 -5 -3 0 +3  VU", juce::Rectangle<float> (16.0f, y + 6.0f, 470.0f, 26.0f),
                    juce::Justification::centredLeft, false);
        g.setFont (cardui::rounded (13.0f));
        g.drawText ("meter scale 13 and 20 (rounded)", juce::Rectangle<float> (16.0f, y + 34.0f, 470.0f, 18.0f),
                    juce::Justification::centredLeft, false);
        return image;
    }

    // Moves the pointer of a real window over a component, so that it paints as hovered.
    bool pointAt (juce::Component& window, juce::Component& target)
    {
        // main calls this only after putting the sheet on the desktop, which gives it a peer.
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;

        // The framework asks the display where the pointer is, so move the real one, then tell the window.
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        juce::Desktop::setMousePosition (window.localPointToGlobal (at).roundToInt());
        // A move with no buttons held, at the target's centre in window coordinates, makes the
        // window recheck which component is under the pointer.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        // Checks the target itself, not its children; callers only log a miss and still take the
        // picture.
        return target.isMouseOver (false);
    }

    // Without hover one snapshot is the picture. With hover, the row and the slot can't both be
    // hovered at once, so the slot is copied in from a second snapshot taken with the pointer on
    // it.
    juce::Image controlSheet (ControlSheet& sheet, float scale, bool hover)
    {
        if (! hover)
            return sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);

        if (! pointAt (sheet, sheet.hoveredRow()))
            std::cout << "the pointer did not reach the hovered row" << std::endl;

        auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);

        // One pointer hovers one thing at a time: take the hovered slot from a second picture.
        if (! pointAt (sheet, sheet.hoveredSlot()))
            std::cout << "the pointer did not reach the hovered slot" << std::endl;

        const auto second = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
        // Sheet units scaled to pixels and rounded outward: at scale 2 the limit slot at 20, 460,
        // 132 by 26 becomes 40, 920, 264 by 52.
        const auto area = (sheet.hoveredSlot().getBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Graphics g (image);
        // Source and destination rectangles match, so the hovered slot's pixels replace the
        // unhovered ones in place.
        g.drawImage (second, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream writes after the end of an existing file, so the old PNG is deleted
        // first to keep its bytes out of the new one.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        const auto ok = stream.openedOk() && png.writeImageToStream (image, stream);
        std::cout << (ok ? "wrote " : "could not write ") << file.getFullPathName() << std::endl;
        return ok;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;

    // The first argument, resolved against the working directory, or kit-sheets there when none is
    // given.
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "kit-sheets");
    outDir.createDirectory();

    BrimwoldAudioProcessor processor;
    auto set = [&] (const juce::String& id, float normalised)
    {
        if (auto* p = processor.getParameterTree().getParameter (id))
            p->setValueNotifyingHost (normalised);
    };
    // These must be set before the sheet is built: its captions describe power on, meter on Out,
    // limit on and emphasis at exactly 0.5.
    set (ParameterIDs::power, 1.0f);
    set (ParameterIDs::bypass, 0.0f);
    set (ParameterIDs::meter, 1.0f);
    set (ParameterIDs::compLimit, 1.0f);
    set (ParameterIDs::hfEmphasis, 0.5f);

    // The sheets show the kit as the product uses it: the leveler card's colours, rows and slots.
    const auto card = levelerCard (processor);
    // The sheet holds a reference to card.theme, so card is declared first and outlives it.
    ControlSheet sheet (processor, card);

    // Hover needs a pointer over a real window; headless, the sheet shows every item unhovered.
    const auto haveDisplay = ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    if (haveDisplay)
    {
        sheet.addToDesktop (0);
        sheet.setVisible (true);
    }
    else
    {
        std::cout << "no display: hovered states are drawn unhovered (tools/kit-sheet/render-sheets.sh draws them)" << std::endl;
    }

    bool ok = true;
    for (auto scale : { 1.0f, 2.0f })
    {
        const auto suffix = "@" + juce::String ((int) scale) + "x.png";
        // The write comes before && ok, so each file is still attempted after a failure, and ok
        // ends false if any write failed.
        ok = writePng (energySheet (scale), outDir.getChildFile ("energies" + suffix)) && ok;
        ok = writePng (letteringSheet (scale), outDir.getChildFile ("lettering" + suffix)) && ok;
        ok = writePng (controlSheet (sheet, scale, haveDisplay), outDir.getChildFile ("controls" + suffix)) && ok;
    }

    // The sheet leaves the desktop before it goes out of scope.
    if (haveDisplay)
        sheet.removeFromDesktop();

    return ok ? 0 : 1;
}
