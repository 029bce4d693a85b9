/*
 * Turns a tree of MenuEntry values into a juce::PopupMenu, and turns the number the menu hands
 * back into the entry it stands for. Both directions walk the entries depth first with a counter
 * that starts at 1, and only actions take a number, so buildCardMenu and chosenEntry must be given
 * the same entry vector for an id to lead back to the right entry. CardMenuLook paints the popup,
 * and the alert windows opened from it, with the theme's colours and the kit's lettering.
 */
#include "cardui/CardMenu.h"

#include "cardui/Lettering.h"

#include <cmath>

namespace cardui
{

namespace
{
    // Ids are handed out depth first, in the order the entries are drawn; the same walk finds them again.
    void addEntries (juce::PopupMenu& menu, const std::vector<MenuEntry>& entries, float currentScale, int& nextId)
    {
        for (const auto& entry : entries)
        {
            switch (entry.kind)
            {
                case MenuEntry::Kind::separator: menu.addSeparator(); break;
                case MenuEntry::Kind::heading:   menu.addSectionHeader (entry.text); break;
                case MenuEntry::Kind::submenu:
                {
                    juce::PopupMenu sub;
                    addEntries (sub, entry.children, currentScale, nextId);
                    // The children are numbered before the enabled check. This keeps the ids in
                    // step with find, which descends into every submenu whether it is enabled or
                    // empty.
                    menu.addSubMenu (entry.text, sub, entry.enabled && ! entry.children.empty());
                    break;
                }
                case MenuEntry::Kind::action:
                {
                    // An action with a positive cardScale is ticked when it lies within 0.01 of
                    // the current scale. For example, an entry at 1.5 is ticked at 1.495 but not
                    // at 1.48. An entry with a cardScale of 0 or less is never ticked this way.
                    const bool atThisSize = entry.cardScale > 0.0f && std::abs (entry.cardScale - currentScale) < 0.01f;
                    menu.addItem (nextId++, entry.text, entry.enabled, entry.ticked || atThisSize);
                    break;
                }
            }
        }
    }

    const MenuEntry* find (const std::vector<MenuEntry>& entries, int id, int& nextId)
    {
        for (const auto& entry : entries)
        {
            // The counter is compared before it is incremented, which matches addEntries. For
            // [action A, submenu {action B}, action C], A is 1, B is 2 and C is 3. So id 3 passes
            // A at 1 and B at 2, then matches C.
            if (entry.kind == MenuEntry::Kind::action && nextId++ == id)
                return &entry;
            if (entry.kind == MenuEntry::Kind::submenu)
                if (const auto* found = find (entry.children, id, nextId))
                    return found;
        }
        // An id beyond the last action falls through every level and ends here as null.
        return nullptr;
    }
}

CardMenuLook::CardMenuLook (const Theme& t) : theme (t)
{
    setColour (juce::PopupMenu::backgroundColourId, theme.bodyTop);
    setColour (juce::PopupMenu::textColourId, theme.text);
    // Headers are dimmed, and the highlighted row takes the theme's switched-on colours.
    setColour (juce::PopupMenu::headerTextColourId, theme.textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.switchFillOn);
    setColour (juce::PopupMenu::highlightedTextColourId, theme.switchTextOn);

    // These colours reach the name prompt and the message windows, including their text field and
    // buttons.
    setColour (juce::AlertWindow::backgroundColourId, theme.bodyTop);
    setColour (juce::AlertWindow::textColourId, theme.text);
    setColour (juce::AlertWindow::outlineColourId, theme.rule);
    setColour (juce::TextEditor::backgroundColourId, theme.switchFill);
    setColour (juce::TextEditor::textColourId, theme.switchText);
    setColour (juce::TextEditor::outlineColourId, theme.rule);
    setColour (juce::TextEditor::focusedOutlineColourId, theme.abilityBadge);
    setColour (juce::TextButton::buttonColourId, theme.switchFill);
    setColour (juce::TextButton::textColourOffId, theme.switchText);
}

juce::Font CardMenuLook::getPopupMenuFont()
{
    return gill (15.0f, "SemiBold");
}

void CardMenuLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (theme.bodyTop, 0.0f, 0.0f, theme.bodyBottom, 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (theme.rule.withMultipliedAlpha (1.6f));
    g.drawRect (0, 0, width, height, 1);
}

void CardMenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName)
{
    g.setFont (gill (12.0f, "Italic"));
    g.setColour (theme.textDim);
    // Section names are drawn in capitals on one line, inset 12 on each side and set on the bottom
    // of their row.
    g.drawFittedText (sectionName.toUpperCase(), area.reduced (12, 0), juce::Justification::bottomLeft, 1);
}

juce::PopupMenu buildCardMenu (const std::vector<MenuEntry>& entries, float currentScale)
{
    juce::PopupMenu menu;
    // Numbering starts at 1 because the popup reports 0 when nothing is picked.
    int nextId = 1;
    addEntries (menu, entries, currentScale, nextId);
    return menu;
}

const MenuEntry* chosenEntry (const std::vector<MenuEntry>& entries, int id)
{
    int nextId = 1;
    // Zero or a negative id returns null without walking the entries.
    return id > 0 ? find (entries, id, nextId) : nullptr;
}

} // namespace cardui
