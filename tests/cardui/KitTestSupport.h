#pragma once

#include "cardui/CardDescription.h"
#include "support/PointerEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace juce::detail
{
    // The framework's own step of its message loop; the plug-in is built without modal loops, so the
    // tests drive pending messages through this.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kittest
{

// Runs every message that is waiting, including those posted while running them.
inline void pumpMessages()
{
    for (int guard = 0; guard < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++guard)
    {
    }
}

// A processor with a handful of parameters of each kind the kit meets. The kit finds them by id.
class KitTestProcessor : public juce::AudioProcessor
{
public:
    KitTestProcessor()
    {
        addFloat ("drive", 0.0f, 1.0f, 0.5f, [] (float v, int) { return juce::String (v * 10.0f, 1); });
        addFloat ("level", -24.0f, 24.0f, 0.0f, [] (float v, int) { return juce::String (v, 1) + " dB"; });
        addFloat ("amount", 0.0f, 1.0f, 0.5f, [] (float v, int) { return juce::String (v * 100.0f, 1) + "%"; });
        addFloat ("width", 0.0f, 1.0f, 0.5f, [] (float v, int) { return v < 0.5f ? juce::String ("narrow") : juce::String ("wide"); });
        // Whole numbers, one reading down the scale: a run of positions shows each, the ends' included.
        addFloat ("blend", 0.0f, 1.0f, 0.5f, [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; });
        addFloat ("brightness", 0.0f, 1.0f, 0.5f, [] (float v, int) { return juce::String (juce::roundToInt ((1.0f - v) * 100.0f)); });
        addParameter (new juce::AudioParameterChoice (juce::ParameterID { "shape", 1 }, "Shape",
                                                      juce::StringArray { "A", "B", "C", "D", "E" }, 0));
        addParameter (new juce::AudioParameterChoice (juce::ParameterID { "mode", 1 }, "Mode",
                                                      juce::StringArray { "Off", "Mid", "High" }, 0));
        addParameter (new juce::AudioParameterBool (juce::ParameterID { "toggle", 1 }, "Toggle", false));
    }

    const juce::String getName() const override { return "kit test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        throw std::runtime_error (("no parameter " + id).toStdString());
    }

private:
    void addFloat (const char* id, float start, float end, float defaultValue,
                   std::function<juce::String (float, int)> text)
    {
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, id,
                                                     juce::NormalisableRange<float> (start, end), defaultValue,
                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (text))));
    }
};

// What a host hears from the processor: gesture starts and ends, and value changes.
class HostSpy : private juce::AudioProcessorListener
{
public:
    explicit HostSpy (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostSpy() override { processor.removeListener (this); }

    void clear() { gestures.clear(); changes = 0; }

    std::vector<juce::String> gestures;   // "begin" and "end", in order
    int changes = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { gestures.push_back ("begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { gestures.push_back ("end"); }

    juce::AudioProcessor& processor;
};

// A row description naming only its leading fields; the rest keep their defaults.
inline cardui::RowSpec rowSpec (const juce::String& id, const juce::String& name = {}, const juce::String& description = {})
{
    cardui::RowSpec spec;
    spec.paramId = id;
    spec.name = name;
    spec.description = description;
    return spec;
}

inline std::vector<juce::String> beginEnd() { return { "begin", "end" }; }

// A dark card's colours, every field set, so that each drawn element has a colour of its own.
inline cardui::Theme darkTheme()
{
    cardui::Theme t;
    t.bodyTop = juce::Colour (0xff1c1a24);
    t.bodyBottom = juce::Colour (0xff060508);
    t.text = juce::Colour (0xfff2eee6);
    t.textDim = juce::Colour (0xffb9b3c4);
    t.rule = juce::Colour (0x30ffffff);
    t.hover = juce::Colour (0x1effffff);
    t.bannerFrom = juce::Colour (0xff3d3a48);
    t.bannerTo = juce::Colour (0xff111016);
    t.bannerText = juce::Colour (0xfff2eee6);
    t.switchFill = juce::Colour (0xff1d1c24);
    t.switchText = juce::Colour (0xfff2eee6);
    t.switchFillOn = juce::Colour (0xfff3c534);
    t.switchTextOn = juce::Colour (0xff1b1f25);
    t.abilityBadge = juce::Colour (0xffd8203c);
    t.abilityText = juce::Colour (0xffff7a7a);
    return t;
}

} // namespace kittest
