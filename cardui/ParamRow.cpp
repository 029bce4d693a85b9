/*
 * Binds one card row to a processor parameter and turns mouse, wheel, keyboard, typed and
 * screen-reader input into host gestures through its ParameterLink. Every input works on the
 * parameter's 0 to 1 value and passes it through convertFrom0to1 before sending; rows with choices
 * move between the positions stored in spec.choices. The link's callback only repaints, so the row
 * always draws whatever value the parameter holds, and a second link on an optional watched
 * parameter refreshes the name and description. A drag holds one gesture open from mouse down to
 * mouse up, while the wheel, keys, menu and typed entry each send a complete gesture.
 */
#include "cardui/ParamRow.h"

#include "cardui/Choices.h"
#include "cardui/ControlAccessibility.h"
#include "cardui/Lettering.h"

#include <algorithm>
#include <cmath>

namespace cardui
{

namespace
{
    constexpr float dragPerUnit = 0.004f;        // the full range in 250 units
    constexpr float fineDragPerUnit = 0.0004f;   // and in 2500 with shift
    constexpr float wheelStep = 0.05f;
    constexpr float fineWheelStep = 0.01f;
    // A menu row needs this much accumulated wheel movement before it moves one choice.
    constexpr float menuWheelThreshold = 0.1f;
    // Typed entry compares the value text at 4001 evenly spaced positions, 0 to 4000.
    constexpr int typedSearchSteps = 4000;
    constexpr float keyStep = 0.01f;         // an arrow key: a hundredth of the range
    constexpr float fineKeyStep = 0.001f;    // with shift
    constexpr float pageKeyStep = 0.1f;      // page up and down

    bool isControlOrRightButton (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isCtrlDown() || mods.isRightButtonDown();
    }

    bool hasDigit (const juce::String& s)
    {
        return s.containsAnyOf ("0123456789");
    }
} // namespace

// bind can use spec and standIn because both are declared, and so built, before param; attachment
// is built on *param, so it must come after param.
ParamRow::ParamRow (juce::AudioProcessor& processor, const RowSpec& rowSpec, const Theme& cardTheme)
    : spec (rowSpec),
      theme (cardTheme),
      param (bind (processor)),
      attachment (*param, [this] (float) { repaint(); })
{
    attachment.sendInitialUpdate();

    // Each change of a watched parameter resets the title and description, as a dynamic name or
    // description may depend on it.
    if (auto* watched = findParameter (processor, spec.watchParamId))
    {
        watchAttachment = std::make_unique<ParameterLink> (*watched, [this] (float)
        {
            setTitle (currentName());
            setDescription (currentDescription());
            repaint();
        });
        watchAttachment->sendInitialUpdate();
    }

    setMouseCursor (isContinuous() ? juce::MouseCursor::UpDownResizeCursor
                                   : juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
    setTitle (currentName());
    setDescription (currentDescription());
}

ParamRow::~ParamRow()
{
    // The box is detached from the row before it is destroyed.
    if (editor != nullptr)
        editor->removeListener (this);

    editor.reset();

    // A row taken away in the middle of a drag still closes the host's gesture.
    if (dragging)
        attachment.endGesture();
}

juce::RangedAudioParameter* ParamRow::bind (juce::AudioProcessor& processor)
{
    if (auto* p = findParameter (processor, spec.paramId))
        return p;

    // A row needs an existing parameter; rather than crash on a wrong id, it edits a detached value.
    jassertfalse;
    standIn = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "missing", 1 }, "missing",
                                                           juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
    return standIn.get();
}

juce::String ParamRow::currentName() const
{
    return spec.dynamicName ? spec.dynamicName() : spec.name;
}

juce::String ParamRow::currentDescription() const
{
    return spec.dynamicDescription ? spec.dynamicDescription() : spec.description;
}

int ParamRow::currentChoice() const
{
    return nearestChoice (spec.choices, param->getValue());
}

void ParamRow::setChoice (int index)
{
    // An index outside the choices is ignored; a valid one sends that choice's stored 0 to 1
    // position as one complete gesture.
    if (juce::isPositiveAndBelow (index, (int) spec.choices.size()))
        attachment.setValueAsCompleteGesture (param->convertFrom0to1 (spec.choices[(size_t) index].second));
}

juce::String ParamRow::valueText() const
{
    const auto v = param->getValue();

    // Rows with choices show the label of the nearest choice; otherwise a row's own format wins
    // over the parameter's text plus the suffix.
    if (! spec.choices.empty())
        return spec.choices[(size_t) currentChoice()].first;

    if (spec.format)
        return spec.format (v);

    return param->getText (v, 0) + spec.suffix;
}

//==============================================================================
void ParamRow::mouseDown (const juce::MouseEvent& e)
{
    focusRing.clicked();

    // No drag starts while the text box is open, on a row with choices, or with control or the
    // right button held.
    if (editor != nullptr || ! isContinuous() || isControlOrRightButton (e.mods))
        return;

    // Every drag event offsets from this press-time value, so the result depends only on the total
    // distance, not on how many events arrived.
    dragStartValue = param->getValue();
    attachment.beginGesture();
    dragging = true;
}

void ParamRow::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Right and up both raise the value; the scale follows the shift key of each event.
    const auto distance = e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY();
    // The y distance is subtracted because y grows downward: 50 units right and 25 up give 75,
    // moving the value by 0.3, or by 0.03 with shift.
    const auto k = e.mods.isShiftDown() ? fineDragPerUnit : dragPerUnit;
    const auto v = juce::jlimit (0.0f, 1.0f, dragStartValue + (float) distance * k);
    attachment.setValueAsPartOfGesture (param->convertFrom0to1 (v));
}

void ParamRow::mouseUp (const juce::MouseEvent& e)
{
    // The release after a drag only closes the gesture and clears the flag.
    if (dragging)
    {
        attachment.endGesture();
        dragging = false;
        return;
    }

    if (isContinuous())
        return;

    // Menu rows open on any click, even with control or the right button; toggle rows ignore those
    // and presses that turned into drags.
    if (isMenu())
    {
        if (e.mouseWasClicked())
            showMenu();

        return;
    }

    if (isControlOrRightButton (e.mods) || ! e.mouseWasClicked())
        return;

    // A click steps to the next choice, wrapping from the last back to the first.
    setChoice ((currentChoice() + 1) % (int) spec.choices.size());
}

void ParamRow::showMenu()
{
    const auto ticked = currentChoice();
    juce::PopupMenu menu;

    // Item ids are the index plus one because the callback receives 0 when the menu is dismissed.
    for (size_t i = 0; i < spec.choices.size(); ++i)
        menu.addItem ((int) i + 1, spec.choices[i].first, true, (int) i == ticked);

    // The menu may close after the row is gone; then its answer is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (90),
                        [safeThis = juce::Component::SafePointer<ParamRow> (this)] (int result)
                        {
                            if (safeThis != nullptr && result > 0)
                                safeThis->setChoice (result - 1);
                        });
}

void ParamRow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The row keeps every wheel event, so a card in a scrolling host view does not scroll under it.
    // Reversed ("natural") scrolling turns it the other way, as it turns the framework's sliders.
    const auto s = (wheel.deltaX + wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);

    // s sums both axes, so a sideways swipe turns the row just as a vertical one does.
    if (isMenu())
    {
        // Small deltas add up until they pass the threshold; then one step is taken and the total
        // resets, so a single large delta still moves just one choice.
        wheelAccumulator += s;

        if (std::abs (wheelAccumulator) < menuWheelThreshold)
            return;

        // A positive total moves to the previous choice; the index is clamped, so the ends do not
        // wrap.
        const auto step = wheelAccumulator > 0.0f ? -1 : 1;
        wheelAccumulator = 0.0f;
        setChoice (juce::jlimit (0, (int) spec.choices.size() - 1, currentChoice() + step));
        return;
    }

    if (! isContinuous())
        return;

    // Each wheel event is a gesture of its own: a delta of 0.2 moves the value by 0.01, or by
    // 0.002 with shift.
    const auto k = e.mods.isShiftDown() ? fineWheelStep : wheelStep;
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param->getValue() + s * k)));
    attachment.endGesture();
}

//==============================================================================
void ParamRow::mouseDoubleClick (const juce::MouseEvent&)
{
    openTypedEntry();
}

void ParamRow::openTypedEntry()
{
    // A fresh box replaces any open one, whose listener is removed first.
    if (! isContinuous())
        return;

    if (editor != nullptr)
        editor->removeListener (this);

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont (gill (22.0f, "SemiBold"));
    editor->setJustification (juce::Justification::centredRight);
    editor->setColour (juce::TextEditor::backgroundColourId, theme.switchFill);
    editor->setColour (juce::TextEditor::textColourId, theme.switchText);
    editor->setColour (juce::TextEditor::outlineColourId, theme.text.withAlpha (0.4f));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, theme.abilityBadge);

    const auto v = param->getValue();
    // The box starts with the row's text without the suffix, all selected so typing replaces it.
    editor->setText (spec.format ? spec.format (v) : param->getText (v, 0), false);
    editor->selectAll();
    editor->addListener (this);
    addAndMakeVisible (*editor);

    const auto bounds = getLocalBounds();
    // The box hugs the row's right end and is at most 112 wide: for a 300-wide row it spans x 192
    // to 288, with 5 units free above and below.
    const auto m = juce::jmin (bounds.getWidth(), 112);
    editor->setBounds (bounds.getX() + bounds.getWidth() - m + 4,
                       bounds.getY() + 5,
                       juce::jmax (0, m - 16),
                       juce::jmax (0, bounds.getHeight() - 10));
    // Only a box on screen can take the focus (an off-screen row, as in a snapshot, just shows it).
    if (editor->isShowing())
        editor->grabKeyboardFocus();

    repaint();
}

void ParamRow::closeEditor (bool apply)
{
    // Any later call finds no box and does nothing, so a close after Enter or Escape has no
    // effect.
    if (editor == nullptr)
        return;

    // The text is copied before the box is destroyed; applying it afterwards sets the parameter,
    // whose new value the row then paints.
    const auto text = editor->getText();
    editor->removeListener (this);
    editor.reset();

    if (apply)
        applyTyped (text);

    repaint();
}

void ParamRow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    closeEditor (true);
}

void ParamRow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeEditor (false);
}

void ParamRow::textEditorFocusLost (juce::TextEditor&)
{
    // Closing here would delete the box inside its own focus change; do it once that is over.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ParamRow> (this)]
    {
        if (safeThis != nullptr)
            safeThis->closeEditor (true);
    });
}

void ParamRow::applyTyped (const juce::String& text)
{
    // A row's own parse takes precedence; a negative result rejects the text, and anything above 1
    // is capped at 1.
    if (spec.parse)
    {
        const auto a = spec.parse (text);

        if (a >= 0.0f)
            attachment.setValueAsCompleteGesture (param->convertFrom0to1 (juce::jmin (a, 1.0f)));

        return;
    }

    // Spaces and the characters %, d and b are removed anywhere, so "-6 dB" becomes "-6" and "50
    // %" becomes "50".
    const auto t = text.trim().toLowerCase().removeCharacters ("%db ");

    if (t == "min" || t == "max")
    {
        attachment.setValueAsCompleteGesture (param->convertFrom0to1 (t == "max" ? 1.0f : 0.0f));
        return;
    }

    // Text with no digit, other than min or max, leaves the value as it is.
    if (! hasDigit (t))
        return;

    // Find the positions whose own value text shows the number nearest to the typed one, and take
    // the middle of them: a text rounded to one decimal covers a run of positions. A run that reaches
    // an end takes that end, so "100" on a percentage is all of it, not nearly all.
    const auto target = t.getDoubleValue();
    double best = 1.0e30, sum = 0.0;
    int count = 0, first = -1, last = -1;

    // Positions whose text has no digit are skipped; a distance within 1e-9 of the best joins the
    // current run.
    for (int i = 0; i <= typedSearchSteps; ++i)
    {
        const auto x = (float) i / (float) typedSearchSteps;
        const auto s = param->getText (x, 0);

        if (! hasDigit (s))
            continue;

        const auto d = std::abs (s.getDoubleValue() - target);

        if (d < best - 1.0e-9)
        {
            best = d;
            sum = x;
            count = 1;
            first = last = i;
        }
        else if (std::abs (d - best) <= 1.0e-9)
        {
            sum += x;
            ++count;
            last = i;
        }
    }

    // With no position showing a digit there is nothing to match, and the value stays.
    if (count == 0)
        return;

    // For example, if only positions 1996 to 2004 show "50", their average gives 0.5; a best run
    // starting at position 0 takes exactly 0, and one ending at 4000 takes exactly 1.
    const auto chosen = first == 0 ? 0.0f : last == typedSearchSteps ? 1.0f : (float) (sum / count);
    attachment.setValueAsCompleteGesture (param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, chosen)));
}

//==============================================================================
void ParamRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto& T = theme;

    // The hover fill is inset 2 units at the sides and 1 at top and bottom, clamped so a tiny row
    // never gets a negative size.
    if (isMouseOverOrDragging (false))
    {
        g.setColour (T.hover);
        g.fillRoundedRectangle (x + 2.0f, y + 1.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 2.0f), 6.0f);
    }

    // The value column takes up to 118 units at the right: with w = 400 the left margin is 12 and
    // the name's text ends at x + 282.
    const auto valueW = juce::jmin (w, 118.0f);
    const auto rest = w - valueW;
    const auto pad = juce::jmin (rest, 12.0f);
    const auto left = x + pad;
    const auto textRight = x + rest;

    juce::Colour nameColour;
    float nameX;

    if (spec.ability)
    {
        // The badge is 62 by 18 and vertically centred; the name starts 9 units past its right
        // edge.
        const juce::Rectangle<float> badge (left, y + 0.5f * h - 9.0f, 62.0f, 18.0f);
        g.setColour (T.abilityBadge);
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (juce::Colours::white);
        g.setFont (gill (15.0f, "Bold Italic"));
        g.drawText ("Ability", badge, juce::Justification::centred, false);
        nameColour = T.abilityText;
        nameX = left + 71.0f;
    }
    else
    {
        // Energies are spaced 20 units apart, starting 9 units in from the margin.
        for (size_t k = 0; k < spec.cost.size(); ++k)
            drawEnergy (g, { left + 9.0f + 20.0f * (float) k, y + 0.5f * h - 5.0f }, 8.5f, spec.cost[k]);

        nameColour = T.text;
        nameX = left + 66.0f;   // room for three energies, however many there are
    }

    g.setColour (nameColour);
    g.setFont (gill (19.0f, "SemiBold"));
    g.drawText (currentName(), juce::Rectangle<float> (nameX, y, textRight - nameX, 0.62f * h),
                juce::Justification::bottomLeft, false);

    // The description may run 40 units into the value column.
    g.setColour (T.textDim);
    g.setFont (gill (11.5f, "Regular"));
    g.drawText (currentDescription(), juce::Rectangle<float> (nameX, y + 0.6f * h, textRight - nameX + 40.0f, 0.36f * h),
                juce::Justification::topLeft, true);

    // While the text box is open it takes the value's place, so the value text is not drawn under
    // it.
    if (editor == nullptr)
    {
        g.setColour (spec.ability ? T.abilityText : T.text);
        g.setFont (gill (isContinuous() ? 26.0f : 22.0f, "SemiBold"));
        g.drawText (valueText(),
                    juce::Rectangle<float> (x + w - valueW, y + 2.0f, juce::jmax (0.0f, valueW - 14.0f), juce::jmax (0.0f, h - 4.0f)),
                    juce::Justification::centredRight, false);
    }

    // The focus ring is painted last, over everything else in the row.
    focusRing.paint (g, *this, T);
}

//==============================================================================
void ParamRow::stepBy (float amount)
{
    // Each key press is a gesture of its own, so a host records every step.
    attachment.setValueAsCompleteGesture (param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param->getValue() + amount)));
}

void ParamRow::stepChoice (int steps, bool wrap)
{
    // Wrapping uses (next % n + n) % n so a negative step wraps too: with 3 choices, -1 becomes 2.
    const auto n = (int) spec.choices.size();
    const auto next = currentChoice() + steps;
    setChoice (wrap ? (next % n + n) % n : juce::jlimit (0, n - 1, next));
}

bool ParamRow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Keys held with command, control or alt belong to the host.
    if (editor != nullptr || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    // page and end hold +1, -1 or 0, so one multiplication serves both directions.
    const auto page = code == juce::KeyPress::pageUpKey ? 1 : code == juce::KeyPress::pageDownKey ? -1 : 0;
    const auto end = code == juce::KeyPress::endKey ? 1 : code == juce::KeyPress::homeKey ? -1 : 0;
    const auto space = code == juce::KeyPress::spaceKey;
    const auto enter = code == juce::KeyPress::returnKey;

    // Home and End step by -1 or +1, which the clamp in stepBy turns into the bottom or top of the
    // range.
    if (isContinuous())
    {
        if (up || down)
            stepBy ((up ? 1.0f : -1.0f) * (mods.isShiftDown() ? fineKeyStep : keyStep));
        else if (page != 0)
            stepBy ((float) page * pageKeyStep);
        else if (end != 0)
            stepBy ((float) end);
        else if (enter)
            openTypedEntry();
        else
            return false;   // space stays the host's: a continuous row has nothing to toggle
    }
    else
    {
        // Rows with choices move one step per key without wrapping, and the page keys act as the
        // arrows do.
        if (up || down || page != 0)
            stepChoice (up || page > 0 ? 1 : -1, false);
        else if (end != 0)
            setChoice (end > 0 ? (int) spec.choices.size() - 1 : 0);
        else if (enter && isMenu())
            showMenu();
        else if (space || enter)
            stepChoice (1, true);
        else
            return false;
    }

    // Only handled keys get here; every other key returned false above, which leaves it to the
    // row's parents.
    focusRing.keyUsed();
    repaint();
    return true;
}

void ParamRow::focusGained (FocusChangeType cause)
{
    focusRing.gained (cause);
    repaint();
}

void ParamRow::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ParamRow::createAccessibilityHandler()
{
    // Both kinds of row report the same value text the row paints.
    ControlValue value;
    value.text = [this] { return valueText(); };

    if (isContinuous())
    {
        // A continuous row exposes a 0 to 1 slider value: setValue clamps and sends a complete
        // gesture, and text set this way goes through the same parsing as the text box.
        value.ranged = true;
        value.value = [this] { return (double) param->getValue(); };
        value.setValue = [this] (double v)
        { attachment.setValueAsCompleteGesture (param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) v))); };
        value.setText = [this] (const juce::String& text) { applyTyped (text); };
        return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                       juce::AccessibilityHandler::Interfaces { std::move (value).toInterface() });
    }

    // A screen reader presses a row with choices as a click does: the next choice, or the menu.
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
    {
        if (isMenu())
            showMenu();
        else
            stepChoice (1, true);
    });

    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::comboBox, std::move (actions),
                                                   juce::AccessibilityHandler::Interfaces { std::move (value).toInterface() });
}

} // namespace cardui
