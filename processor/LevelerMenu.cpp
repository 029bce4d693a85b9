/*
 * Builds the card's menu as a fresh list of entries on every call. The list has factory presets
 * taken from the processor's programs, the user's presets from the store's listing, Overwrite,
 * Rename and Delete submenus, and the card sizes. Each choosable entry carries a closure that
 * returns a juce::Result. The closures capture the processor by pointer and copy the store.
 * loadUserPreset reads a preset file and applies its values through the same path the factory
 * presets use.
 */
#include "processor/LevelerMenu.h"

#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

namespace
{
    using cardui::MenuEntry;

    MenuEntry heading (const juce::String& text) { return { MenuEntry::Kind::heading, text }; }
    MenuEntry separator() { return { MenuEntry::Kind::separator }; }
    MenuEntry action (const juce::String& text, std::function<juce::Result()> choose, bool ticked = false)
    {
        // Plain actions are always enabled.
        return { MenuEntry::Kind::action, text, ticked, true, std::move (choose) };
    }
    MenuEntry submenu (const juce::String& text, std::vector<MenuEntry> children)
    {
        // A submenu is enabled only when it has children, so Overwrite, Rename and Delete grey out
        // while nothing is saved.
        return { MenuEntry::Kind::submenu, text, false, ! children.empty(), {}, std::move (children) };
    }
    MenuEntry askingForName (const juce::String& text, const juce::String& suggestion,
                             std::function<juce::Result (const juce::String&)> named)
    {
        // Sets named instead of choose, which makes the entry ask for a name first and pass it to
        // the closure.
        MenuEntry entry { MenuEntry::Kind::action, text };
        entry.named = std::move (named);
        entry.suggestedName = suggestion;
        return entry;
    }
    MenuEntry greyed (const juce::String& text)
    {
        MenuEntry entry { MenuEntry::Kind::action, text };
        entry.enabled = false;
        return entry;
    }
}

juce::Result loadUserPreset (BrimwoldAudioProcessor& processor, const juce::File& file)
{
    // When the file cannot be read, the function returns early and no parameter is touched.
    const auto contents = PresetFile::read (file, processor.getParameterTree());
    if (! contents.ok())
        return juce::Result::fail (contents.error);
    applyParameterValues (processor.getParameterTree(), contents.values);
    return juce::Result::ok();
}

std::vector<cardui::MenuEntry> levelerMenu (BrimwoldAudioProcessor& processor, const UserPresets& store)
{
    std::vector<MenuEntry> menu;
    auto* p = &processor;

    menu.push_back (heading ("Factory presets"));
    // The program index is the factory preset's index, so the ticked entry is the current program.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        menu.push_back (action (processor.getProgramName (i), [p, i]
                                {
                                    p->setCurrentProgram (i);
                                    return juce::Result::ok();
                                },
                                processor.getCurrentProgram() == i));

    menu.push_back (heading ("Your presets"));
    const auto saved = store.list (processor.getParameterTree());
    std::vector<MenuEntry> overwrite, rename, remove;
    for (const auto& entry : saved)
    {
        // A file that cannot be loaded says why where the user looks for it, and stays for them to mend
        // or delete.
        const auto file = entry.file;
        // An error shows only the text after its last ": ". For example, "Cannot read: bad number"
        // shows as "name: bad number".
        menu.push_back (entry.error.isNotEmpty()
                            ? greyed (entry.name + ": " + entry.error.fromLastOccurrenceOf (": ", false, false))
                            : action (entry.name, [p, file] { return loadUserPreset (*p, file); }));

        const auto name = entry.name;
        // Overwrites the preset under its existing name with the processor's whole current state.
        overwrite.push_back (action (name, [p, store, name] { return store.save (name, *p->createStateXml()); }));
        // The current name is offered as the suggestion, so the user edits it rather than typing
        // it from scratch.
        rename.push_back (askingForName ("Rename " + name, name, [store, name] (const juce::String& newName)
                                         { return store.rename (name, newName); }));
        remove.push_back (action (name, [store, name] { return store.remove (name); }));
    }
    if (saved.empty())
        menu.push_back (greyed ("None saved yet"));

    menu.push_back (separator());
    menu.push_back (askingForName ("Save as new preset...", {}, [p, store] (const juce::String& name)
                                   {
                                       // checkName is tested first, so the store is asked about a
                                       // file only for a valid name. An invalid name goes on to
                                       // save, and the card shows whatever result save returns.
                                       if (UserPresets::checkName (name).wasOk() && store.fileOf (name).exists())
                                           return juce::Result::fail ("There is already a preset called " + name
                                                                      + ": overwrite it from the menu, or choose another name.");
                                       return store.save (name, *p->createStateXml());
                                   }));
    menu.push_back (submenu ("Overwrite", std::move (overwrite)));
    menu.push_back (submenu ("Rename", std::move (rename)));
    menu.push_back (submenu ("Delete", std::move (remove)));

    menu.push_back (separator());
    menu.push_back (heading ("Card size"));
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        // For example, a scale of 1.5 is labelled "150 %". These entries have no closure and carry
        // only cardScale.
        auto size = action (juce::String (juce::roundToInt (scale * 100.0f)) + " %", {});
        size.cardScale = scale;
        menu.push_back (size);
    }
    return menu;
}
