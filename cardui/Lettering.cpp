/*
 * Supplies the card's text and scale typefaces and draws its energy discs. A singleton created on
 * first use checks once whether the named families are installed and, for each one that is
 * missing, loads embedded faces that gill and rounded then hand out. drawEnergy paints a shadowed,
 * shaded disc in the energy's colour and then its symbol, each symbol laid out through Unit in
 * fractions of the disc's radius.
 */
#include "cardui/Lettering.h"

#include <CardFonts.h>

#include <algorithm>
#include <iterator>

namespace cardui
{

namespace
{
    // The named faces are asked for first; where they are not installed, the card carries free faces
    // of the same character so that it reads the same on every machine.
    const char* const gillName = "Gill Sans";
    const char* const roundedName = "Arial Rounded MT Bold";
    // This order is the index order of CarriedFaces::text, so the loads in the constructor must
    // follow it.
    const char* const kitStyles[] { "Regular", "Italic", "SemiBold", "SemiBold Italic", "Bold", "Bold Italic" };

    // Loaded once per run of the framework and released when it shuts down, so that a host that
    // unloads the plug-in holds no typeface past the framework's own lifetime.
    class CarriedFaces : public juce::DeletedAtShutdown
    {
    public:
        CarriedFaces()
        {
            // The named text family counts as installed only with all six styles; a partial
            // install switches every style to the embedded faces, so one card never mixes two
            // families.
            const auto hasAllKitStyles = [] (const juce::StringArray& styles)
            {
                return std::all_of (std::begin (kitStyles), std::end (kitStyles),
                                    [&] (const char* s) { return styles.contains (s); });
            };

            gillInstalled = hasAllKitStyles (juce::Font::findAllTypefaceStyles (gillName));
            // The scale face is asked for in a single plain style, so only its family name is
            // checked.
            roundedInstalled = juce::Font::findAllTypefaceNames().contains (roundedName);

            if (! gillInstalled)
            {
                text[0] = load (cardfonts::CabinRegular_otf, cardfonts::CabinRegular_otfSize);
                text[1] = load (cardfonts::CabinItalic_otf, cardfonts::CabinItalic_otfSize);
                text[2] = load (cardfonts::CabinSemiBold_otf, cardfonts::CabinSemiBold_otfSize);
                text[3] = load (cardfonts::CabinSemiBoldItalic_otf, cardfonts::CabinSemiBoldItalic_otfSize);
                text[4] = load (cardfonts::CabinBold_otf, cardfonts::CabinBold_otfSize);
                text[5] = load (cardfonts::CabinBoldItalic_otf, cardfonts::CabinBoldItalic_otfSize);
            }

            if (! roundedInstalled)
                scale = load (cardfonts::QuicksandBold_ttf, cardfonts::QuicksandBold_ttfSize);
        }

        // Builds a typeface from embedded font data; gill and rounded both allow for a null
        // result.
        static juce::Typeface::Ptr load (const char* data, int size)
        {
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }

        // A style the kit does not use gets the regular face rather than a foreign family.
        juce::Typeface::Ptr textFace (const char* style) const
        {
            // Matching is by exact text: "Bold Italic" gives text[5], while "bold" or "Black" fall
            // through to the regular face.
            for (size_t i = 0; i < std::size (kitStyles); ++i)
                if (juce::String (style) == kitStyles[i])
                    return text[i];

            return text[0];
        }

        // Resets the stored instance pointer, so a getInstance after shutdown builds fresh faces
        // instead of returning the deleted ones.
        ~CarriedFaces() override { clearSingletonInstance(); }

        bool gillInstalled = false;
        bool roundedInstalled = false;
        // One slot per kit style; every slot stays null when the named text family is installed.
        juce::Typeface::Ptr text[std::size (kitStyles)];
        juce::Typeface::Ptr scale;

        // false lets the instance be created again after it has been deleted.
        JUCE_DECLARE_SINGLETON_INLINE (CarriedFaces, false)
    };

    // The first call creates the faces, doing the font lookups and loads; later calls return the
    // same instance.
    const CarriedFaces& carriedFaces()
    {
        return *CarriedFaces::getInstance();
    }
} // namespace

juce::Font gill (float height, const char* style)
{
    const auto& faces = carriedFaces();

    // A null carried face, from a failed load, falls through to requesting the named family by
    // name.
    if (! faces.gillInstalled)
        if (auto face = faces.textFace (style))
            return juce::Font (juce::FontOptions (face).withHeight (height));

    return juce::Font (juce::FontOptions (gillName, height, juce::Font::plain).withStyle (style));
}

juce::Font rounded (float height)
{
    const auto& faces = carriedFaces();

    // As in gill, a failed load falls back to the named family.
    if (! faces.roundedInstalled && faces.scale != nullptr)
        return juce::Font (juce::FontOptions (faces.scale).withHeight (height));

    return juce::Font (juce::FontOptions (roundedName, height, juce::Font::plain));
}

namespace
{
    constexpr juce::uint32 plainDisc = 0xfff4f2ec;

    // Base colour of each energy's disc; drawEnergy shades it lighter and darker around this
    // value.
    juce::Colour discColour (Energy energy)
    {
        switch (energy)
        {
            case Energy::Neutral: return juce::Colour (plainDisc);
            case Energy::Steel:   return juce::Colour (0xff8c97a2);
            case Energy::Night:   return juce::Colour (0xff2f2d38);
            case Energy::Fire:    return juce::Colour (0xffe2432a);
            case Energy::Water:   return juce::Colour (0xff3a9be6);
            case Energy::Storm:   return juce::Colour (0xfff5c518);
            case Energy::Mind:    return juce::Colour (0xffa55fd2);
        }

        // Reached only by a value outside the listed energies, which gets the plain disc colour.
        return juce::Colour (plainDisc);
    }

    // Symbol coordinates are offsets from the disc's centre in units of its radius, y downwards.
    struct Unit
    {
        juce::Point<float> c;
        float r;

        // Maps radius units to card units: with c at (100, 50) and r = 10, u (0.5, -0.6) is (105,
        // 44).
        juce::Point<float> operator() (float x, float y) const { return { c.x + x * r, c.y + y * r }; }

        juce::Rectangle<float> circle (float x, float y, float radius) const
        {
            // The square around a circle of the given radius at that offset: circle (0, 0, 0.52)
            // with r = 10 is 10.4 wide, its corner at (94.8, 44.8).
            return { c.x + (x - radius) * r, c.y + (y - radius) * r, 2.0f * radius * r, 2.0f * radius * r };
        }
    };

    void drawStar (juce::Graphics& g, const Unit& u)
    {
        juce::Path star;
        star.addStar (u.c, 6, 0.28f * u.r, 0.72f * u.r, 0.0f);
        g.setColour (juce::Colour (0xff4a4a48));
        g.fillPath (star);
    }

    void drawHexagon (juce::Graphics& g, const Unit& u)
    {
        juce::Path hexagon;
        hexagon.addPolygon (u.c, 6, 0.66f * u.r, 0.5235988f);
        juce::Path triangle;
        triangle.addPolygon (u.c, 3, 0.34f * u.r, 0.0f);

        g.setColour (juce::Colours::white);
        g.strokePath (hexagon, juce::PathStrokeType (0.16f * u.r));
        g.fillPath (triangle);
    }

    void drawCrescent (juce::Graphics& g, const Unit& u)
    {
        g.setColour (juce::Colour (0xfff0eef5));
        g.fillEllipse (u.circle (0.0f, 0.0f, 0.52f));

        // The disc's own colour bites the moon out, leaving it open to the lower left.
        g.setColour (juce::Colour (0xff2f2d38));
        // The bite is a circle of radius 0.49 centred at (0.19, -0.13) in radius units,
        // overlapping the moon's upper right.
        g.fillEllipse (juce::Rectangle<float> (u.c.x - 0.30f * u.r, u.c.y - 0.62f * u.r, 0.98f * u.r, 0.98f * u.r));
    }

    void drawFlame (juce::Graphics& g, const Unit& u)
    {
        juce::Path flame;
        flame.startNewSubPath (u (0.0f, -0.62f));
        // Two cubic halves, right then left, meet at the tip 0.62 above centre, giving a flame
        // pointed at the top and rounded below.
        flame.cubicTo (u (0.55f, -0.10f), u (0.50f, 0.55f), u (0.0f, 0.60f));
        flame.cubicTo (u (-0.50f, 0.55f), u (-0.55f, 0.0f), u (0.0f, -0.62f));
        flame.closeSubPath();
        g.setColour (juce::Colours::white);
        g.fillPath (flame);
    }

    void drawDroplet (juce::Graphics& g, const Unit& u)
    {
        juce::Path drop;
        drop.startNewSubPath (u (0.0f, -0.66f));
        drop.cubicTo (u (0.20f, -0.30f), u (0.50f, -0.05f), u (0.50f, 0.20f));
        drop.cubicTo (u (0.50f, 0.50f), u (0.26f, 0.66f), u (0.0f, 0.66f));
        drop.cubicTo (u (-0.26f, 0.66f), u (-0.50f, 0.50f), u (-0.50f, 0.20f));
        drop.cubicTo (u (-0.50f, -0.05f), u (-0.20f, -0.30f), u (0.0f, -0.66f));
        drop.closeSubPath();
        g.setColour (juce::Colours::white);
        g.fillPath (drop);
    }

    void drawBolt (juce::Graphics& g, const Unit& u)
    {
        juce::Path bolt;
        // Six corners: top tip, out to the left, back in, down to the bottom tip, out to the right
        // and back in, forming the zigzag.
        bolt.startNewSubPath (u (0.18f, -0.66f));
        bolt.lineTo (u (-0.38f, 0.08f));
        bolt.lineTo (u (-0.02f, 0.08f));
        bolt.lineTo (u (-0.20f, 0.66f));
        bolt.lineTo (u (0.40f, -0.14f));
        bolt.lineTo (u (0.04f, -0.14f));
        bolt.closeSubPath();
        g.setColour (juce::Colour (0xff1b1a20));
        g.fillPath (bolt);
    }

    void drawEye (juce::Graphics& g, const Unit& u)
    {
        juce::Path almond;
        almond.startNewSubPath (u (-0.68f, 0.0f));
        // Two quadratic arcs between corners at ±0.68, with control points 0.62 above and below
        // centre, make the almond.
        almond.quadraticTo (u (0.0f, -0.62f), u (0.68f, 0.0f));
        almond.quadraticTo (u (0.0f, 0.62f), u (-0.68f, 0.0f));
        almond.closeSubPath();
        g.setColour (juce::Colours::white);
        g.fillPath (almond);

        g.setColour (juce::Colour (0xff6a2f96));
        g.fillEllipse (u.circle (0.0f, 0.0f, 0.27f));
        g.setColour (juce::Colour (0xff1d1027));
        g.fillEllipse (u.circle (0.0f, 0.0f, 0.11f));
    }
} // namespace

void drawEnergy (juce::Graphics& g, juce::Point<float> centre, float radius, Energy energy)
{
    const auto cx = centre.x;
    const auto cy = centre.y;
    const auto r = radius;
    const juce::Rectangle<float> disc (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Drop shadow: the same disc one unit lower, drawn first so that only its lower rim shows
    // beneath the disc.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (disc.translated (0.0f, 1.0f));

    const auto base = discColour (energy);
    // Radial gradient lit from the upper left: brightest at (-0.5, -0.6) radii from the centre,
    // reaching the darker shade about 2.19 radii away, the distance to (cx + r, cy + r).
    g.setGradientFill (juce::ColourGradient (base.brighter (0.35f), cx - 0.5f * r, cy - 0.6f * r,
                                             base.darker (0.25f), cx + r, cy + r, true));
    g.fillEllipse (disc);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (disc, 0.7f);

    const Unit u { centre, r };
    // The switch names all seven energies; a value outside them gets a disc but no symbol.
    switch (energy)
    {
        case Energy::Neutral: drawStar (g, u); break;
        case Energy::Steel:   drawHexagon (g, u); break;
        case Energy::Night:   drawCrescent (g, u); break;
        case Energy::Fire:    drawFlame (g, u); break;
        case Energy::Water:   drawDroplet (g, u); break;
        case Energy::Storm:   drawBolt (g, u); break;
        case Energy::Mind:    drawEye (g, u); break;
    }
}

} // namespace cardui
