#pragma once

#include "KitTestSupport.h"

#include "cardui/CardDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace cardtest
{

// Records what a component is asked to repaint, without a window: the framework hands every repaint
// of a component with a cached image to that image first, and the one installed here swallows it.
class RepaintSpy
{
public:
    explicit RepaintSpy (juce::Component& c) : component (c) { component.setCachedComponentImage (new Recorder (*this)); }
    ~RepaintSpy() { component.setCachedComponentImage (nullptr); }

    void clear() { areas.clear(); whole = 0; }

    std::vector<juce::Rectangle<int>> areas;
    int whole = 0;

private:
    // Owned by the component, as the framework wants; it reports back to the spy.
    struct Recorder : juce::CachedComponentImage
    {
        explicit Recorder (RepaintSpy& s) : spy (s) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { spy.areas.push_back (spy.component.getLocalBounds()); ++spy.whole; return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { spy.areas.push_back (area); return false; }
        void releaseResources() override {}
        RepaintSpy& spy;
    };

    juce::Component& component;
    JUCE_DECLARE_NON_COPYABLE (RepaintSpy)
};

// A card naming the kit test processor's parameters: `rows` rows and `slots` slots.
inline cardui::CardSpec cardWith (int rows, int slots, const juce::String& name = "Test Card")
{
    cardui::CardSpec spec;
    spec.theme = kittest::darkTheme();
    spec.energy = cardui::Energy::Night;
    spec.name = name;
    spec.rarity = "BASIC";
    spec.number = "NO. 001";

    for (int i = 0; i < rows; ++i)
        spec.rows.push_back (kittest::rowSpec ("drive", "Row " + juce::String (i + 1), "A row."));

    for (int i = 0; i < slots; ++i)
        spec.slots.push_back ({ "slot", "toggle", { { "Off", 0.0f }, { "On", 1.0f } }, {} });

    return spec;
}

// A card with two sides. Front: a continuous row, a three-way stepping row and a toggle slot. Back: a
// continuous row, a five-way menu row, a three-way slot and a live line that reads `note`.
inline cardui::CardSpec twoSidedCard (const juce::String* note = nullptr)
{
    auto spec = cardWith (0, 0, "Two Sides");
    spec.rows = { kittest::rowSpec ("drive", "Drive", "How hard."), kittest::rowSpec ("mode", "Mode", "Which way.") };
    spec.rows[1].choices = { { "Off", 0.0f }, { "Mid", 0.5f }, { "High", 1.0f } };
    spec.slots = { { "toggle", "toggle", { { "Off", 0.0f }, { "On", 1.0f } }, {} } };

    spec.back.title = "Back";
    spec.back.caption = "The other side";
    spec.back.rows = { kittest::rowSpec ("amount", "Amount", "How much."), kittest::rowSpec ("shape", "Shape", "Which shape.") };
    spec.back.rows[1].choices = { { "A", 0.0f }, { "B", 0.25f }, { "C", 0.5f }, { "D", 0.75f }, { "E", 1.0f } };
    spec.back.slots = { { "mode", "mode", { { "Off", 0.0f }, { "Mid", 0.5f }, { "High", 1.0f } }, {} } };
    spec.back.noteHeading = "Heard";
    if (note != nullptr)
        spec.back.note = [note] { return *note; };
    return spec;
}

// Paints a component and its children into an image of its size times `scale`.
inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

} // namespace cardtest
