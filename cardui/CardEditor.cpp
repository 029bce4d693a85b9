#include "cardui/CardEditor.h"

#include <algorithm>
#include <cmath>

namespace cardui
{

namespace
{
    constexpr int cardWidth = 440;
    constexpr int cardHeight = 614;

    // The parts of the card the timer refreshes besides the art: the header band with its value, and
    // the type-line banner under the art window.
    const juce::Rectangle<int> headerBand { 14, 12, 412, 48 };
    const juce::Rectangle<int> typeLineBand { 50, 307, 340, 21 };

    constexpr float smallestScale = 0.75f, largestScale = 2.0f;

    // Rows and slots have clicks of their own; the menu belongs to the rest of the card.
    bool isOnRowOrSlot (const juce::Component* c, const juce::Component& surface)
    {
        for (; c != nullptr && c != &surface; c = c->getParentComponent())
            if (dynamic_cast<const ParamRow*> (c) != nullptr || dynamic_cast<const Slot*> (c) != nullptr)
                return true;
        return false;
    }

    // The card's own controls in the framework's order, but never one of them by default: a window
    // coming to the front, or a host focusing the editor, would otherwise hand the first row the keys.
    struct NoControlByDefault : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };

    bool isPlain (const juce::ModifierKeys& mods) noexcept
    {
        return ! (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown());
    }
} // namespace

CardEditor::CardEditor (juce::AudioProcessor& processorToEdit, CardSpec spec, VuFeed* givenFeed)
    : juce::AudioProcessorEditor (processorToEdit),
      feed (givenFeed != nullptr ? givenFeed : &ownFeed),
      surface (processorToEdit, std::move (spec), *feed)
{
    surface.headlineValue = [this] { return shownGainReduction; };

    addAndMakeVisible (surface);
    surface.addMouseListener (this, true);
    if (surface.turnLine != nullptr)
        surface.turnLine->onTurn = [this] (bool fromKeys) { turnOver (fromKeys); };

    // A click beside the card must not hand the keys to its first control, and neither must the window
    // that holds the card looking among its children for one to focus.
    setMouseClickGrabsKeyboardFocus (false);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (surface.spec.name);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) ((float) cardWidth / (float) cardHeight));
    setResizeLimits (330, 461, 880, 1228);
    setSize (cardWidth, cardHeight);
    setScale (surface.spec.openingScale ? surface.spec.openingScale() : 1.0f);
    menuLook = std::make_unique<CardMenuLook> (surface.spec.theme);
    // The sizes passed through while the window was set up are not the user's.
    keepingScale = true;

    // Start the header at the current value instead of gliding up from zero.
    shownGainReduction = feed->gainReductionDb.load();
    startTimerHz (60);
}

CardEditor::~CardEditor()
{
    // An open menu or window is drawn with this editor's look.
    juce::PopupMenu::dismissAllActiveMenus();
    window.reset();
    stopTimer();
    surface.removeMouseListener (this);
}

void CardEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c1e));
}

void CardEditor::placeCard()
{
    const auto scale = juce::AffineTransform::scale (getScale());

    if (! turn.isTurning())
    {
        surface.setTransform (scale);
        return;
    }

    // Narrowed about the card's centre line, never quite to nothing: a flat transform has no inverse
    // to find the pointer with.
    const auto width = juce::jmax (0.01f, turn.width());
    surface.setTransform (juce::AffineTransform::scale (width, 1.0f, (float) cardWidth * 0.5f, 0.0f).followedBy (scale));
}

void CardEditor::resized()
{
    placeCard();
    if (keepingScale && surface.spec.keepScale)
        surface.spec.keepScale (getScale());
}

float CardEditor::getScale() const noexcept
{
    return (float) getWidth() / (float) cardWidth;
}

void CardEditor::setScale (float scale)
{
    if (! std::isfinite (scale))
        return;
    scale = juce::jlimit (smallestScale, largestScale, scale);
    setSize (juce::roundToInt ((float) cardWidth * scale), juce::roundToInt ((float) cardHeight * scale));
}

std::vector<MenuEntry> CardEditor::menuEntries()
{
    auto entries = surface.spec.menu ? surface.spec.menu() : std::vector<MenuEntry> {};

    if (! surface.spec.back.exists())
        return entries;

    // The kit turns the card, so a product with a back need not offer it.
    MenuEntry turnEntry { MenuEntry::Kind::action, surface.spec.back.turnText };
    turnEntry.choose = [this]
    {
        turnOver();
        return juce::Result::ok();
    };

    std::vector<MenuEntry> withTurn { std::move (turnEntry) };
    if (! entries.empty())
        withTurn.push_back ({ MenuEntry::Kind::separator });
    std::move (entries.begin(), entries.end(), std::back_inserter (withTurn));
    return withTurn;
}

void CardEditor::turnOver (bool fromKeys)
{
    if (! surface.spec.back.exists() || turn.isTurning())
        return;

    turnedFromKeys = fromKeys;
    turn.start();
    turnPicture = new TurnPicture (surface);
    surface.setCachedComponentImage (turnPicture);
}

void CardEditor::stepTurn()
{
    if (turn.advance())
    {
        const auto hadKeys = surface.hasKeyboardFocus (true);
        surface.showSide (turn.showsBack());

        // The keys stay with the card: on the new side's first control when they brought the turn.
        if (hadKeys)
        {
            const auto order = surface.focusOrder();
            if (turnedFromKeys && ! order.empty())
                order.front()->grabKeyboardFocus();
            else
                surface.grabKeyboardFocus();
        }

        turnPicture->renew();
    }

    if (turn.isTurning())
    {
        turnPicture->setWidth (turn.width());
    }
    else
    {
        surface.setCachedComponentImage (nullptr);
        turnPicture = nullptr;
    }

    placeCard();
}

juce::Component* CardEditor::focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    for (auto* c : surface.focusOrder())
        if (c == focused || c->isParentOf (focused))
            return c;

    return nullptr;
}

bool CardEditor::moveFocus (bool forward)
{
    const auto order = surface.focusOrder();
    if (order.empty())
        return false;

    const auto n = order.size();
    const auto at = std::find (order.begin(), order.end(), focusedControl());
    size_t next = forward ? 0 : n - 1;

    if (at != order.end())
    {
        const auto i = (size_t) (at - order.begin());
        next = forward ? (i + 1) % n : (i + n - 1) % n;
    }

    order[next]->grabKeyboardFocus();
    return true;
}

bool CardEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto cardHasKeys = surface.hasKeyboardFocus (true);

    // Tab also brings the keys into a card that has none yet.
    if (key.isKeyCode (juce::KeyPress::tabKey) && isPlain (mods))
        return moveFocus (! mods.isShiftDown());

    if (! cardHasKeys)
        return false;

    // Shift+F10 stands for the menu key, which the framework delivers to no component on any system.
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        auto* control = focusedControl();
        showMenu (control != nullptr ? control : &surface);
        return true;
    }

    if (isPlain (mods) && ! mods.isShiftDown() && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == 't'
        && surface.spec.back.exists())
    {
        turnOver (true);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();
        return true;
    }

    return false;
}

std::unique_ptr<juce::ComponentTraverser> CardEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoControlByDefault>();
}

std::unique_ptr<juce::AccessibilityHandler> CardEditor::createAccessibilityHandler()
{
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu (&surface); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group, std::move (actions));
}

void CardEditor::choose (const MenuEntry& entry)
{
    if (entry.cardScale > 0.0f)
        setScale (entry.cardScale);
    else if (entry.named)
        askForName (entry);
    else if (entry.choose)
        if (const auto result = entry.choose(); result.failed())
            tell (entry.text, result.getErrorMessage());
}

void CardEditor::openWindow (std::unique_ptr<juce::AlertWindow> newWindow, std::function<void (int)> then)
{
    window = std::move (newWindow);
    window->setLookAndFeel (menuLook.get());
    // The window answers after the editor may be gone; then nothing is done.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<CardEditor> (this), then] (int result)
                                                                        {
                                                                            if (safeThis == nullptr)
                                                                                return;
                                                                            if (then)
                                                                                then (result);
                                                                            if (safeThis != nullptr && safeThis->window != nullptr
                                                                                && ! safeThis->window->isCurrentlyModal())
                                                                                safeThis->window.reset();
                                                                        }));
}

void CardEditor::tell (const juce::String& title, const juce::String& message)
{
    auto w = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, this);
    w->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    openWindow (std::move (w), {});
}

void CardEditor::askForName (const MenuEntry& entry)
{
    auto w = std::make_unique<juce::AlertWindow> (entry.text, "Name:", juce::MessageBoxIconType::NoIcon, this);
    w->addTextEditor ("name", entry.suggestedName);
    w->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const auto title = entry.text;
    const auto named = entry.named;
    auto* asking = w.get();
    openWindow (std::move (w), [this, asking, title, named] (int result)
                {
                    if (result != 1)
                        return;
                    const auto name = asking->getTextEditorContents ("name");
                    if (const auto outcome = named (name); outcome.failed())
                        tell (title, outcome.getErrorMessage());
                });
    // Typing goes straight to the name.
    if (auto* field = window->getTextEditor ("name"))
        field->grabKeyboardFocus();
}

void CardEditor::showMenu (juce::Component* besides)
{
    auto entries = std::make_shared<std::vector<MenuEntry>> (menuEntries());
    if (entries->empty())
        return;

    auto menu = buildCardMenu (*entries, getScale());
    menu.setLookAndFeel (menuLook.get());

    // The menu may close after the editor is gone; then its answer is dropped.
    const auto where = besides != nullptr ? juce::PopupMenu::Options().withTargetComponent (besides)
                                          : juce::PopupMenu::Options().withMousePosition();
    menu.showMenuAsync (where.withMinimumWidth (180),
                        [safeThis = juce::Component::SafePointer<CardEditor> (this), entries] (int id)
                        {
                            if (safeThis != nullptr)
                                if (const auto* entry = chosenEntry (*entries, id))
                                    safeThis->choose (*entry);
                        });
}

bool CardEditor::opensMenu (const juce::MouseEvent& e) const
{
    return e.mods.isPopupMenu() && ! isOnRowOrSlot (e.eventComponent, surface);
}

void CardEditor::mouseDown (const juce::MouseEvent& e)
{
    // A click beside the card, on the window's own background, hands the keys back to the host.
    if (e.eventComponent == this)
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
            focused->giveAwayKeyboardFocus();

    if (opensMenu (e))
        showMenu();
}

void CardEditor::followPointer (const juce::MouseEvent& e)
{
    surface.pointer = e.getEventRelativeTo (&surface).position;
    surface.pointerInside = true;
    surface.repaint();
}

void CardEditor::mouseMove (const juce::MouseEvent& e)
{
    followPointer (e);
}

void CardEditor::mouseDrag (const juce::MouseEvent& e)
{
    followPointer (e);
}

void CardEditor::mouseExit (const juce::MouseEvent& e)
{
    // Passing from one part of the card to another also raises an exit; only leaving the card counts.
    if (surface.getLocalBounds().contains (e.getEventRelativeTo (&surface).position.toInt()))
        return;

    surface.pointer = {};
    surface.pointerInside = false;
    surface.repaint();
}

void CardEditor::timerCallback()
{
    if (turn.isTurning())
        stepTurn();

    surface.artComponent().repaint();

    shownGainReduction += (feed->gainReductionDb.load() - shownGainReduction) * 0.12f;

    // Text changes are checked 15 times a second; that is plenty for a read-out.
    if (++ticks % 4 != 0)
        return;

    if (surface.showsBack())
    {
        auto note = surface.spec.back.note ? surface.spec.back.note() : juce::String();

        if (note != lastNote)
        {
            lastNote = std::move (note);
            surface.repaint (surface.backNoteArea());
        }

        return;
    }

    const auto headline = surface.spec.headline ? surface.spec.headline().first : juce::String();

    if (std::abs (shownGainReduction - lastShownValue) > 0.04f || headline != lastHeadline)
    {
        lastShownValue = shownGainReduction;
        lastHeadline = headline;
        surface.repaint (headerBand);
    }

    auto typeLine = surface.spec.typeLine ? surface.spec.typeLine() : juce::String();

    if (typeLine != lastTypeLine)
    {
        lastTypeLine = std::move (typeLine);
        surface.repaint (typeLineBand);
    }
}

} // namespace cardui
