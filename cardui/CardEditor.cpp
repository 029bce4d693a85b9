#include "cardui/CardEditor.h"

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
} // namespace

CardEditor::CardEditor (juce::AudioProcessor& processorToEdit, CardSpec spec, VuFeed* givenFeed)
    : juce::AudioProcessorEditor (processorToEdit),
      feed (givenFeed != nullptr ? givenFeed : &ownFeed),
      surface (processorToEdit, std::move (spec), *feed)
{
    surface.headlineValue = [this] { return shownGainReduction; };

    addAndMakeVisible (surface);
    surface.addMouseListener (this, true);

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

void CardEditor::resized()
{
    surface.setTransform (juce::AffineTransform::scale (getScale()));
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

std::vector<MenuEntry> CardEditor::menuEntries() const
{
    return surface.spec.menu ? surface.spec.menu() : std::vector<MenuEntry> {};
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

void CardEditor::showMenu()
{
    auto entries = std::make_shared<std::vector<MenuEntry>> (menuEntries());
    if (entries->empty())
        return;

    auto menu = buildCardMenu (*entries, getScale());
    menu.setLookAndFeel (menuLook.get());

    // The menu may close after the editor is gone; then its answer is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withMinimumWidth (180),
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
    surface.artComponent().repaint();

    shownGainReduction += (feed->gainReductionDb.load() - shownGainReduction) * 0.12f;

    // Text changes are checked 15 times a second; that is plenty for a read-out.
    if (++ticks % 4 != 0)
        return;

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
