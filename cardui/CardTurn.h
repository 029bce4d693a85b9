#pragma once

namespace cardui
{

// A turn of the card, frame by frame: the card narrows to its edge about its centre line, changes sides
// there and widens again. The editor's frame timer drives it; nothing here knows of time or drawing.
class CardTurn
{
public:
    // A quarter of a second at the editor's 60 frames a second.
    static constexpr int frames = 15;

    // Starts a turn from the side shown now; a turn under way carries on as it is.
    void start() noexcept;

    // One frame further. True on the frame where the other side comes into view.
    bool advance() noexcept;

    bool isTurning() const noexcept { return framesDone < frames; }
    bool showsBack() const noexcept { return back; }

    // The card's width as a share of its own: 1 at rest, close to 0 edge-on. A turning card seen from
    // the front narrows as the cosine of its angle.
    float width() const noexcept;

private:
    int framesDone = frames;
    bool swapped = true;
    bool back = false;
};

} // namespace cardui
