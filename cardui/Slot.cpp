/*
 * A click or key press moves a slot's parameter through its spec's choices. When the parameter is
 * found, a ParameterLink repaints on every change and the slot becomes clickable and focusable.
 * Without it, the slot stays inert and shows choice 0 if it has any choices. advance picks the
 * next choice, sends it as one complete gesture and passes the choice's normalised value to
 * spec.onChange. paint, isLit and accessibility all read the live parameter through currentChoice.
 */
#include "cardui/Slot.h"

#include "cardui/Choices.h"
#include "cardui/ControlAccessibility.h"
#include "cardui/Lettering.h"

namespace cardui
{

Slot::Slot (juce::AudioProcessor& processor, const SlotSpec& slotSpec, const Theme& cardTheme)
    : spec (slotSpec),
      theme (cardTheme)
{
    if (auto* p = findParameter (processor, spec.paramId))
    {
        param = p;
        // The callback ignores the value passed in because paint reads the parameter again.
        attachment = std::make_unique<ParameterLink> (*p, [this] (float) { repaint(); });
        // Triggers the first repaint so the pill shows the stored value straight away.
        attachment->sendInitialUpdate();
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setRepaintsOnMouseActivity (true);
        setWantsKeyboardFocus (true);
    }

    setTitle (spec.label);
}

Slot::~Slot() = default;

int Slot::currentChoice() const
{
    // The normalised value is matched to a choice index. Every later index use depends on choices
    // being non-empty.
    return param != nullptr ? nearestChoice (spec.choices, param->getValue()) : 0;
}

bool Slot::isLit() const
{
    // The empty check comes before the index, so an empty choice list never gets indexed.
    return param != nullptr
        && ! spec.neverLit
        && ! spec.choices.empty()
        && spec.choices[(size_t) currentChoice()].second > 0.5f;
}

void Slot::mouseDown (const juce::MouseEvent&)
{
    focusRing.clicked();
}

void Slot::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked is false after a drag, so only a true click advances.
    if (e.mouseWasClicked())
        advance();
}

void Slot::advance()
{
    if (param == nullptr || spec.choices.empty())
        return;

    // The index wraps. For example, with three choices and current index 2, next is 0.
    const auto next = (currentChoice() + 1) % (int) spec.choices.size();
    const auto value = spec.choices[(size_t) next].second;
    // Choice values are normalised, so they are denormalised here because the link expects the
    // parameter's own range.
    attachment->setValueAsCompleteGesture (param->convertFrom0to1 (value));

    // spec.onChange receives the normalised choice value, not the denormalised one.
    if (spec.onChange)
        spec.onChange (value);
}

void Slot::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto& T = theme;

    // The area is inset 4 px on each side and 3 px top and bottom, clamped to zero for tiny
    // bounds.
    auto area = juce::Rectangle<float> (bounds.getX() + 4.0f, bounds.getY() + 3.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 8.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 6.0f));
    const auto ah = area.getHeight();

    g.setColour (T.textDim);
    g.setFont (gill (11.5f, "Regular"));
    // removeFromLeft shrinks area as well, so the pill below starts right after the label's 42%.
    g.drawText (spec.label, area.removeFromLeft (0.42f * area.getWidth()), juce::Justification::centredRight, false);

    // The pill is 19 high and centred vertically, and at most 58 wide. For example, a height of 30
    // gives ah = 24 and a pill top of 5.5.
    const juce::Rectangle<float> pill (area.getX() + 6.0f,
                                       bounds.getY() + 3.0f + (ah - 19.0f) * 0.5f,
                                       juce::jmin (58.0f, area.getWidth() - 6.0f),
                                       19.0f);
    const auto lit = isLit();
    auto fill = lit ? T.switchFillOn : T.switchFill;

    if (isMouseOver (false))
        fill = fill.brighter (0.12f);

    g.setColour (fill);
    g.fillRoundedRectangle (pill, 9.5f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRoundedRectangle (pill, 9.5f, 0.8f);

    if (! spec.choices.empty())
    {
        g.setColour (lit ? T.switchTextOn : T.switchText);
        g.setFont (gill (14.0f, "SemiBold"));
        g.drawText (spec.choices[(size_t) currentChoice()].first, pill, juce::Justification::centred, false);
    }

    focusRing.paint (g, *this, T);
}

bool Slot::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false for modified keys and other keys lets shortcuts reach other components.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown()
        || ! (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
        return false;

    advance();
    focusRing.keyUsed();
    repaint();
    return true;
}

void Slot::focusGained (FocusChangeType cause)
{
    focusRing.gained (cause);
    repaint();
}

void Slot::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Slot::createAccessibilityHandler()
{
    ControlValue value;
    // The lambda reads the choice each time it is asked, so assistive tools always hear the
    // current label.
    value.text = [this] { return spec.choices.empty() ? juce::String() : spec.choices[(size_t) currentChoice()].first; };

    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { advance(); });
    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::button, std::move (actions),
                                                   juce::AccessibilityHandler::Interfaces { std::move (value).toInterface() });
}

} // namespace cardui
