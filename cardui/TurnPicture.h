#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cardui
{

// The card as one picture while it turns: painted when the turn starts and again when the other side
// comes into view, and in between only drawn narrower, instead of the whole card with its foil and glare
// being painted anew on each frame. Repaints asked for during the turn wait for its end, which is a
// quarter of a second away.
class TurnPicture : public juce::CachedComponentImage
{
public:
    explicit TurnPicture (juce::Component& card) : owner (card) {}

    // Paint the card again at the next frame.
    void renew() noexcept { stale = true; }

    // The card's width this frame as a share of its own. The picture keeps the resolution the card has
    // at full width rather than the squeezed one the drawing context reports.
    void setWidth (float shareOfWidth) noexcept { width = shareOfWidth; }

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override { image = {}; }

private:
    juce::Component& owner;
    juce::Image image;
    float width = 1.0f;
    bool stale = true;

    JUCE_DECLARE_NON_COPYABLE (TurnPicture)
};

} // namespace cardui
