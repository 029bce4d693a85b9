#pragma once

#include "cardui/CardDescription.h"
#include "cardui/FocusRing.h"
#include "cardui/ParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cardui
{

// One line of the card's row band: cost energies or an "Ability" badge, the name with a small
// description under it, and the value at the right. With no choices it is continuous (drag, wheel,
// double-click to type); with one to three choices a click steps through them; with four or more a
// click opens a menu and the wheel steps. Every change reaches the host as a gesture. With the
// keyboard's focus the arrows and page keys step it, Home and End take it to its ends, Enter types a
// value (or opens the menu) and Space steps through the choices.
class ParamRow : public juce::Component,
                 public juce::TextEditor::Listener
{
public:
    ParamRow (juce::AudioProcessor& processor, const RowSpec& spec, const Theme& theme);
    ~ParamRow() override;

    juce::String valueText() const;
    void closeEditor (bool apply);
    void applyTyped (const juce::String& text);
    // The text box a double-click opens, for a continuous row.
    void openTypedEntry();

    bool isContinuous() const noexcept { return spec.choices.empty(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    bool isMenu() const noexcept { return spec.choices.size() >= 4; }
    int currentChoice() const;
    void setChoice (int index);
    void stepBy (float amount);
    void stepChoice (int steps, bool wrap);
    void showMenu();
    juce::String currentName() const;
    juce::String currentDescription() const;
    juce::RangedAudioParameter* bind (juce::AudioProcessor& processor);

    RowSpec spec;
    const Theme& theme;
    std::unique_ptr<juce::RangedAudioParameter> standIn;   // only when the id names no parameter
    juce::RangedAudioParameter* param;
    ParameterLink attachment;
    std::unique_ptr<ParameterLink> watchAttachment;
    std::unique_ptr<juce::TextEditor> editor;
    float dragStartValue = 0.0f;
    float wheelAccumulator = 0.0f;
    bool dragging = false;
    FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRow)
};

} // namespace cardui
