#include "cardui/CardTurn.h"

#include <cmath>

namespace cardui
{

void CardTurn::start() noexcept
{
    if (isTurning())
        return;

    framesDone = 0;
    swapped = false;
}

bool CardTurn::advance() noexcept
{
    if (! isTurning())
        return false;

    ++framesDone;

    // The sides change on the first frame past the half-turn, where the card is edge-on.
    if (! swapped && framesDone * 2 >= frames)
    {
        swapped = true;
        back = ! back;
        return true;
    }

    return false;
}

float CardTurn::width() const noexcept
{
    const auto angle = 3.14159265f * (float) framesDone / (float) frames;
    return std::abs (std::cos (angle));
}

} // namespace cardui
