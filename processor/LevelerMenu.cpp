#include "processor/LevelerMenu.h"

#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

namespace
{
    using cardui::MenuEntry;

    MenuEntry heading (const juce::String& text) { return { MenuEntry::Kind::heading, text }; }
    MenuEntry separator() { return { MenuEntry::Kind::separator }; }
    MenuEntry action (const juce::String& text, std::function<void()> choose, bool ticked = false)
    {
        return { MenuEntry::Kind::action, text, ticked, true, std::move (choose) };
    }
    MenuEntry submenu (const juce::String& text, std::vector<MenuEntry> children)
    {
        return { MenuEntry::Kind::submenu, text, false, ! children.empty(), {}, std::move (children) };
    }

    void tell (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK"),
                                      nullptr);
    }

    // Asks for a name and hands it on when the user confirms; cancelling does nothing.
    void askForName (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> then)
    {
        auto* window = new juce::AlertWindow (title, "Name:", juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", initial);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, then] (int result)
                                                                            {
                                                                                if (result == 1)
                                                                                    then (window->getTextEditorContents ("name"));
                                                                            }),
                                 true);
    }

    void report (const juce::Result& result, const juce::String& what)
    {
        if (result.failed())
            tell (what, result.getErrorMessage());
    }
}

juce::Result loadUserPreset (BrimwoldAudioProcessor& processor, const juce::File& file)
{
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
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        menu.push_back (action (processor.getProgramName (i), [p, i] { p->setCurrentProgram (i); },
                                processor.getCurrentProgram() == i));

    menu.push_back (heading ("Your presets"));
    const auto saved = store.list (processor.getParameterTree());
    std::vector<MenuEntry> overwrite, rename, remove;
    for (const auto& entry : saved)
    {
        if (entry.error.isNotEmpty())
        {
            // Said where the user looks for it; the file stays as it is for them to mend or remove.
            auto line = action (entry.name + ": " + entry.error.fromLastOccurrenceOf (": ", false, false), {});
            line.enabled = false;
            menu.push_back (line);
        }
        else
        {
            const auto file = entry.file;
            menu.push_back (action (entry.name, [p, file] { report (loadUserPreset (*p, file), "Cannot load the preset"); }));
        }

        const auto name = entry.name;
        overwrite.push_back (action (name, [p, store, name]
                                     { report (store.save (name, *p->createStateXml()), "Cannot save the preset"); }));
        rename.push_back (action (name, [store, name]
                                  {
                                      askForName ("Rename " + name, name, [store, name] (const juce::String& newName)
                                                  { report (store.rename (name, newName), "Cannot rename the preset"); });
                                  }));
        remove.push_back (action (name, [store, name] { report (store.remove (name), "Cannot delete the preset"); }));
    }
    if (saved.empty())
    {
        auto none = action ("None saved yet", {});
        none.enabled = false;
        menu.push_back (none);
    }

    menu.push_back (separator());
    menu.push_back (action ("Save as new preset...", [p, store]
                            {
                                askForName ("Save preset", {}, [p, store] (const juce::String& name)
                                            {
                                                if (store.fileOf (name).exists() && UserPresets::checkName (name).wasOk())
                                                    return tell ("Cannot save the preset", "There is already a preset called "
                                                                                               + name + ": overwrite it from the menu.");
                                                report (store.save (name, *p->createStateXml()), "Cannot save the preset");
                                            });
                            }));
    menu.push_back (submenu ("Overwrite", std::move (overwrite)));
    menu.push_back (submenu ("Rename", std::move (rename)));
    menu.push_back (submenu ("Delete", std::move (remove)));

    menu.push_back (separator());
    menu.push_back (heading ("Card size"));
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        auto size = action (juce::String (juce::roundToInt (scale * 100.0f)) + " %", {});
        size.cardScale = scale;
        menu.push_back (size);
    }
    return menu;
}
