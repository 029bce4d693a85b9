/*
 * Builds MouseEvents by hand and calls a component's mouse handlers directly, so tests can drive
 * presses, drags, clicks, double-clicks and wheel moves with no window or real mouse. Every event
 * comes from the desktop's main mouse source, names the target as both event and originating
 * component, and records downAt as the mouse-down position; drags are offsets from downAt.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

// Mouse events as the framework would deliver them to a component.
struct Pointer
{
    juce::Component& target;
    juce::Point<float> downAt;

    // The event time and the mouse-down time are both now, so code that measures time between them
    // sees none pass.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1, bool dragged = false) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, clicks, dragged);
    }

    void press (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        target.mouseDown (event (downAt, mods, clicks));
    }

    void dragBy (float dx, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        target.mouseDrag (event (downAt + juce::Point<float> (dx, dy), mods, 1, true));
    }

    // Release defaults to no modifiers, unlike press; click passes the button on explicitly.
    void release (bool dragged = false, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        target.mouseUp (event (downAt, mods, clicks, dragged));
    }

    void click (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (mods);
        release (false, mods);   // a release still carries the button it releases
    }

    void doubleClick()
    {
        click();
        // The second press carries a click count of 2, then mouseDoubleClick is called, then a
        // release with count 2 follows.
        press (juce::ModifierKeys::leftButtonModifier, 2);
        target.mouseDoubleClick (event (downAt, juce::ModifierKeys::leftButtonModifier, 2));
        release (false, {}, 2);
    }

    void wheel (float deltaX, float deltaY, juce::ModifierKeys mods = {}, bool reversed = false)
    {
        // Value-initialised, so the fields not set here start at zero or false.
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        target.mouseWheelMove (event (downAt, mods), details);
    }
};

} // namespace testsupport
