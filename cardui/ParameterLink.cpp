/*
 * Connects one parameter to a control. The setters convert denormalised values to 0..1, send them
 * to the host and skip values that have not changed. A change heard on the message thread calls
 * onChange at once. A change heard on any other thread only raises changePending, which the 30 Hz
 * timer or deliverPendingChange later turns into a single onChange call with the parameter's value
 * at that moment.
 */
#include "cardui/ParameterLink.h"

namespace cardui
{

namespace
{
    // How often changes heard off the message thread reach the screen.
    constexpr int pollHz = 30;
}

ParameterLink::ParameterLink (juce::RangedAudioParameter& p, std::function<void (float)> callback)
    : parameter (p), onChange (std::move (callback))
{
    parameter.addListener (this);
    startTimerHz (pollHz);
}

ParameterLink::~ParameterLink()
{
    // The timer is stopped first so no tick can reach onChange once destruction has begun.
    stopTimer();
    parameter.removeListener (this);
}

void ParameterLink::sendInitialUpdate()
{
    deliver();
}

void ParameterLink::setValueAsCompleteGesture (float newValue)
{
    const float normalised = parameter.convertTo0to1 (newValue);
    if (parameter.getValue() == normalised)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterLink::beginGesture()
{
    parameter.beginChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture (float newValue)
{
    const float normalised = parameter.convertTo0to1 (newValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterLink::endGesture()
{
    parameter.endChangeGesture();
}

void ParameterLink::deliverPendingChange()
{
    // exchange reads and clears the flag in one step, so a flag raised many times between ticks
    // gives one delivery.
    if (changePending.exchange (false))
        deliver();
}

void ParameterLink::parameterValueChanged (int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The flag is dropped because deliver reads the current value, which already covers any
        // earlier pending change.
        changePending.store (false);
        deliver();
    }
    else
    {
        changePending.store (true);
    }
}

void ParameterLink::deliver()
{
    if (onChange)
        onChange (parameter.convertFrom0to1 (parameter.getValue()));
}

} // namespace cardui
