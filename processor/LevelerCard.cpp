/*
 * Describes the leveler's card as plain data: a theme, five front rows, three switch slots and a
 * back page for the detector's options. The small helpers row and slot fill the kit's spec
 * structs. Two lambdas hold the processor by reference and run when the card paints. The type line
 * reads the latency, and the back's note reads the Key parameter's raw value and whether the last
 * block heard an external key. detectorHearing turns those two flags into the note's text.
 */
#include "processor/LevelerCard.h"

#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

namespace
{
    using cardui::Energy;

    // Gives fixed colours for each surface the kit paints. Switches have a separate fill and text
    // pair for their on state.
    cardui::Theme levelerTheme()
    {
        cardui::Theme theme;
        theme.bodyTop = juce::Colour (0xff1c1a24);
        theme.bodyBottom = juce::Colour (0xff060508);
        theme.text = juce::Colour (0xfff2eee6);
        theme.textDim = juce::Colour (0xffb9b3c4);
        theme.rule = juce::Colour (0x30ffffff);
        theme.hover = juce::Colour (0x1effffff);
        theme.bannerFrom = juce::Colour (0xff3d3a48);
        theme.bannerTo = juce::Colour (0xff111016);
        theme.bannerText = juce::Colour (0xfff2eee6);
        theme.switchFill = juce::Colour (0xff1d1c24);
        theme.switchText = juce::Colour (0xfff2eee6);
        theme.switchFillOn = juce::Colour (0xfff3c534);
        theme.switchTextOn = juce::Colour (0xff1b1f25);
        theme.abilityBadge = juce::Colour (0xffd8203c);
        theme.abilityText = juce::Colour (0xffff7a7a);
        return theme;
    }

    // Cost is the row of energy symbols the kit shows, and ability marks a row as special. A row
    // with no choices is shown as a continuous control.
    cardui::RowSpec row (const juce::String& id, const char* name, const char* description, std::vector<Energy> cost,
                         bool ability = false, std::vector<std::pair<juce::String, float>> choices = {})
    {
        cardui::RowSpec spec;
        spec.paramId = id;
        spec.name = name;
        spec.description = description;
        spec.cost = std::move (cost);
        spec.ability = ability;
        spec.choices = std::move (choices);
        return spec;
    }

    // neverLit keeps a slot's pill unlit whatever its value.
    cardui::SlotSpec slot (const char* label, const juce::String& id, std::vector<std::pair<juce::String, float>> choices,
                           bool neverLit = false)
    {
        cardui::SlotSpec spec;
        spec.label = label;
        spec.paramId = id;
        spec.choices = std::move (choices);
        spec.neverLit = neverLit;
        return spec;
    }

    // The detector's side of the leveler: what it listens to and how.
    cardui::CardBack levelerBack (BrimwoldAudioProcessor& processor)
    {
        cardui::CardBack back;
        back.title = "Detector";
        back.caption = "NO. 003   What the light cell listens to";
        // Each choice pairs its label with that choice's normalised value, index / (n - 1). The
        // high-pass has six choices, so 90 Hz, the third, sits at 2 / 5 = 0.4.
        back.rows = {
            row (ParameterIDs::detectorHighPass, "Detector High-Pass", "Keep the lows from pumping the cell. Off hears them all.",
                 { Energy::Night },
                 false, { { "Off", 0.0f }, { "60 Hz", 0.2f }, { "90 Hz", 0.4f }, { "120 Hz", 0.6f }, { "150 Hz", 0.8f }, { "200 Hz", 1.0f } }),
            row (ParameterIDs::stereoLink, "Stereo Link", "Linked levels both sides as one; dual mono, each alone.",
                 { Energy::Night, Energy::Neutral }, false, { { "Linked", 0.0f }, { "Dual Mono", 1.0f } }),
            row (ParameterIDs::key, "Key", "Let another track's signal work the cell.", { Energy::Neutral },
                 false, { { "Internal", 0.0f }, { "External", 1.0f } }),
        };
        // This slot's choices use the Key Listen toggle's normalised values of 0 and 1.
        back.slots = { slot ("key listen", ParameterIDs::keyListen, { { "Off", 0.0f }, { "On", 1.0f } }) };
        back.noteHeading = "The detector hears";

        // For a choice parameter the raw value is the choice index, so External, at index 1, reads
        // as 1 and passes the 0.5 test below.
        const auto* key = processor.getParameterTree().getRawParameterValue (ParameterIDs::key);
        // Runs on every paint of the back, so the note follows the Key switch and the last block's
        // key state without the card being rebuilt.
        back.note = [&processor, key]
        {
            return detectorHearing (key->load() >= 0.5f, processor.hearsExternalKey());
        };
        return back;
    }
} // namespace

// With Key set to Internal, the note says "The main input" whatever was heard. With Key set to
// External, the note depends on whether the processor reported hearing the key bus.
juce::String detectorHearing (bool keyIsExternal, bool externalKeyHeard)
{
    if (! keyIsExternal)
        return "The main input";

    return externalKeyHeard ? "The key input" : "No key connected, so the main input";
}

// A night card with the meter, five rows and the power, bypass and meter switches, and the detector's
// settings on its back.
cardui::CardSpec levelerCard (BrimwoldAudioProcessor& processor)
{
    cardui::CardSpec spec;
    spec.theme = levelerTheme();
    spec.energy = Energy::Night;
    spec.grain = false;
    spec.rarity = "BASIC";
    spec.name = "Orvane";
    spec.number = "NO. 003";
    spec.flavour = "Transistors from input to output, a light cell at its heart. "
                   "It answers fast, and it keeps the punch.";
    spec.illustrator = "Illus. Marlowen";
    spec.setCode = "003/008";
    // Prepare sets the latency to 0, so after prepare this reads "Latency 0 smp".
    spec.typeLine = [&processor]
    {
        return "Solid-State Opto Leveler    Latency " + juce::String (processor.getLatencySamples()) + " smp";
    };

    // Comp/Limit is the only row that carries the ability mark and has no cost. The four
    // continuous rows pass no choices.
    spec.rows = {
        row (ParameterIDs::compLimit, "Comp / Limit", "Gentle compression, or a harder ceiling on the peaks.", {},
             true, { { "Comp", 0.0f }, { "Limit", 1.0f } }),
        row (ParameterIDs::peakReduction, "Peak Reduction", "More light into the cell. Below 3 it does nothing.",
             { Energy::Night, Energy::Night }),
        row (ParameterIDs::gain, "Gain", "Make up the level after the cell. 0 is silence.", { Energy::Night, Energy::Neutral }),
        row (ParameterIDs::hfEmphasis, "HF Emphasis", "Bright sounds pull the detector harder. 0 is off.", { Energy::Neutral }),
        row (ParameterIDs::mix, "Mix", "Blend the dry signal back in. 100 is fully compressed.", { Energy::Neutral, Energy::Neutral }),
    };

    // The meter's three choices sit at their normalised values 0, 0.5 and 1, which is index / 2.
    spec.slots = {
        slot ("power", ParameterIDs::power, { { "Off", 0.0f }, { "On", 1.0f } }),
        slot ("bypass", ParameterIDs::bypass, { { "Off", 0.0f }, { "On", 1.0f } }),
        // The meter's choices are what it shows, not whether it is on, so its pill never lights.
        slot ("meter", ParameterIDs::meter, { { "Off", 0.0f }, { "GR", 0.5f }, { "Out", 1.0f } }, true),
    };

    // The back is built last and needs the same processor, because its note lambda reads it.
    spec.back = levelerBack (processor);
    return spec;
}
