/*
 * Draws and drives a focusable pill that asks its owner to turn the card over. paint draws a hover
 * fill, an outline, a curled-arrow icon and the title. The mouse, key and accessibility paths all
 * end in turn, which forwards to onTurn only if one is set. mouseDown, keyPressed and focusGained
 * each report to focusRing, which paint then asks to draw itself.
 */
#include "cardui/TurnLine.h"

#include "cardui/ControlAccessibility.h"
#include "cardui/Lettering.h"

namespace cardui
{

namespace
{
    // Three quarters of a circle with an arrowhead at its end: the sign for turning.
    juce::Path curledArrow (juce::Point<float> centre, float radius)
    {
        juce::Path arrow;
        // The arc runs clockwise from 0.6 to 5.3 radians, 4.7 of a full 6.28, leaving a
        // quarter-circle gap at the top for the arrowhead.
        arrow.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.6f, 5.3f, true);
        const auto tip = centre.getPointOnCircumference (radius, 5.3f);
        // The arrowhead is two short strokes meeting at the arc's end point, started as a new
        // subpath so it is not joined to the arc.
        arrow.startNewSubPath (tip.translated (-radius * 0.55f, -radius * 0.35f));
        arrow.lineTo (tip);
        arrow.lineTo (tip.translated (radius * 0.05f, radius * 0.65f));
        return arrow;
    }
} // namespace

TurnLine::TurnLine (const juce::String& text, const Theme& cardTheme) : theme (cardTheme)
{
    setTitle (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Without this, the hover fill in paint would not appear and vanish as the mouse enters and
    // leaves.
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
}

void TurnLine::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto pill = bounds.reduced (2.0f, 2.0f);
    const auto& T = theme;

    if (isMouseOver (false))
    {
        g.setColour (T.hover);
        // A corner radius of half the height gives the pill fully round ends.
        g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
    }

    g.setColour (T.rule.withMultipliedAlpha (1.6f));
    g.drawRoundedRectangle (pill, pill.getHeight() * 0.5f, 0.8f);

    const auto iconCentre = juce::Point<float> (pill.getX() + 13.0f, pill.getCentreY());
    g.setColour (T.textDim);
    g.strokePath (curledArrow (iconCentre, 4.5f),
                  juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (T.text);
    g.setFont (gill (12.5f, "SemiBold Italic"));
    // The text box starts 24 in, clearing the icon centred 13 in with a 4.5 radius.
    g.drawText (getTitle(), pill.withTrimmedLeft (24.0f).withTrimmedRight (8.0f), juce::Justification::centred, false);

    focusRing.paint (g, *this, T);
}

void TurnLine::turn (bool fromKeys)
{
    if (onTurn)
        onTurn (fromKeys);
}

void TurnLine::mouseDown (const juce::MouseEvent&)
{
    focusRing.clicked();
}

void TurnLine::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag, or a popup-menu click, does not turn the card.
    if (e.mouseWasClicked() && ! e.mods.isPopupMenu())
        turn (false);
}

bool TurnLine::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Keys held with Command, Ctrl or Alt go unhandled so they can reach other listeners; Shift
    // does not stop Space or Return.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown()
        || ! (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
        return false;

    focusRing.keyUsed();
    turn (true);
    return true;
}

void TurnLine::focusGained (FocusChangeType cause)
{
    focusRing.gained (cause);
    repaint();
}

void TurnLine::focusLost (FocusChangeType)
{
    // Repaints so paint runs again now that the component has lost focus.
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> TurnLine::createAccessibilityHandler()
{
    // A press from assistive technology turns the card as a click does, with fromKeys false.
    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::button,
                                                   juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                           [this] { turn (false); }));
}

} // namespace cardui
