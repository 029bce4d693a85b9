#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace cardui
{

// Links a control to one parameter: changes go to the host as gestures, and changes made elsewhere
// call back on the message thread. It speaks like the framework's parameter attachment, with one
// difference that matters: hosts automate from their audio thread, and a change heard there only
// raises a flag that a timer on the message thread collects. Posting a message from the audio thread,
// as the attachment does, takes a lock and may allocate.
class ParameterLink : private juce::AudioProcessorParameter::Listener,
                      private juce::Timer
{
public:
    ParameterLink (juce::RangedAudioParameter& parameter, std::function<void (float)> onChange);
    ~ParameterLink() override;

    // Calls onChange with the parameter's current value (denormalised).
    void sendInitialUpdate();

    // Values are denormalised, as the parameter's own range has them.
    void setValueAsCompleteGesture (float newValue);
    void beginGesture();
    void setValueAsPartOfGesture (float newValue);
    void endGesture();

    // Delivers a change heard on another thread now, instead of at the next timer tick.
    void deliverPendingChange();

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override { deliverPendingChange(); }
    void deliver();

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> onChange;
    std::atomic<bool> changePending { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

} // namespace cardui
