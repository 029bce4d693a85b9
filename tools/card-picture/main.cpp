// orvane-card-picture [options]
//
// Opens the plug-in's editor without a window and writes it to PNG files, one per pixel scale, with
// the meter in a chosen state, for a person to look at and for the README.
//
//   --gr DB          gain change in dB (0 or negative): the header's value and the needle, settled
//   --needle V       needle position instead (0 rest, 1 full scale)
//   --sine DBFS      run two seconds of a 1 kHz sine at this peak level through the processor instead
//   --meter off|gr|out   the meter switch (default gr)
//   --power off      the unit switched off: the meter unlit and at rest
//   --pointer X,Y    the pointer over the card at this point in card units
//   --back           the card's back at rest
//   --turn N         N frames into a turn from the side shown (a turn takes 15)
//   --width W        window width (330 to 880; the height follows the card's proportions)
//   --scales 1,2     pixel scales to write (default 1 and 2)
//   --out DIR        where to write orvane-card-<scale>x.png (default: the current directory)

#include "cardui/CardEditor.h"
#include "processor/MeterChoice.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
struct Options
{
    double gainDb = 0.0;
    float needle = -1.0f;
    double sineDbfs = 1.0;   // above 0 means no sine
    float meter = 0.5f;
    bool powered = true;
    bool pointerInside = false;
    juce::Point<float> pointer;
    bool back = false;
    int turnFrames = 0;
    int width = 440;
    juce::Array<float> scales { 1.0f, 2.0f };
    juce::File out = juce::File::getCurrentWorkingDirectory();
};

bool parse (const juce::StringArray& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = args[i + 1];

        if (a == "--gr")
            o.gainDb = juce::jmin (0.0, value.getDoubleValue());
        else if (a == "--needle")
            o.needle = juce::jlimit (-0.035f, 1.07f, value.getFloatValue());
        else if (a == "--sine")
            o.sineDbfs = value.getDoubleValue();
        else if (a == "--meter")
            o.meter = value == "off" ? 0.0f : (value == "out" ? 1.0f : 0.5f);
        else if (a == "--back")
        {
            o.back = true;
            continue;
        }
        else if (a == "--turn")
            o.turnFrames = juce::jlimit (0, cardui::CardTurn::frames, value.getIntValue());
        else if (a == "--power")
            o.powered = value != "off";
        else if (a == "--pointer")
        {
            o.pointer = { value.upToFirstOccurrenceOf (",", false, false).getFloatValue(),
                          value.fromFirstOccurrenceOf (",", false, false).getFloatValue() };
            o.pointerInside = true;
        }
        else if (a == "--width")
            o.width = juce::jlimit (330, 880, value.getIntValue());
        else if (a == "--scales")
        {
            o.scales.clear();
            for (const auto& s : juce::StringArray::fromTokens (value, ",", ""))
                if (s.getFloatValue() > 0.0f)
                    o.scales.add (s.getFloatValue());
        }
        else if (a == "--out")
            o.out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
        {
            std::cerr << "unknown option " << a << "\n";
            return false;
        }

        ++i;
    }

    return true;
}

void set (BrimwoldAudioProcessor& processor, const juce::String& id, float normalised)
{
    if (auto* p = processor.getParameterTree().getParameter (id))
        p->setValueNotifyingHost (normalised);
}

// Puts the feed where a long steady signal would have left it.
void settleFeed (BrimwoldAudioProcessor& processor, const Options& o)
{
    auto& feed = processor.getFeed();
    const auto mode = meterModeForChoice (processor.getParameterTree().getRawParameterValue (ParameterIDs::meter)->load());
    const auto gainDb = o.powered ? o.gainDb : 0.0;
    const auto settled = (o.powered && mode == cardui::MeterMode::GainReduction)
                           ? (float) (std::pow (10.0, gainDb / 20.0) / 1.4125)
                           : 0.0f;

    feed.needle = o.needle >= -0.035f ? o.needle : settled;
    feed.gainReductionDb = (float) gainDb;
    feed.mode = mode;
    feed.active = mode != cardui::MeterMode::Off && o.powered;
}

void runSine (BrimwoldAudioProcessor& processor, double dbfs)
{
    const auto peak = std::pow (10.0, dbfs / 20.0);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    long n = 0;

    for (int block = 0; block < 2 * 48000 / 512; ++block)
    {
        for (int i = 0; i < 512; ++i, ++n)
        {
            const auto x = (float) (peak * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / 48000.0));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        processor.processBlock (buffer, midi);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    Options options;
    if (! parse (args, options))
        return 2;

    juce::ScopedJuceInitialiser_GUI gui;
    BrimwoldAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    set (processor, ParameterIDs::meter, options.meter);
    set (processor, ParameterIDs::power, options.powered ? 1.0f : 0.0f);

    if (options.sineDbfs <= 0.0)
        runSine (processor, options.sineDbfs);
    else
        settleFeed (processor, options);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // The window's own limits and proportions decide the height, as they do when a host resizes it.
    editor->setBoundsConstrained ({ 0, 0, options.width, juce::roundToInt ((float) options.width * 614.0f / 440.0f) });

    if (auto* card = dynamic_cast<cardui::CardEditor*> (editor.get()); card != nullptr && options.pointerInside)
    {
        card->getSurface().pointer = options.pointer;
        card->getSurface().pointerInside = true;
    }

    juce::String side;

    if (auto* card = dynamic_cast<cardui::CardEditor*> (editor.get()))
    {
        // The editor's own frames turn the card, as its timer would.
        if (options.back)
        {
            card->turnOver();
            for (int i = 0; i < cardui::CardTurn::frames; ++i)
                card->timerCallback();
            side << "-back";
        }

        if (options.turnFrames > 0)
        {
            card->turnOver();
            for (int i = 0; i < options.turnFrames; ++i)
                card->timerCallback();
            side << "-turn" << options.turnFrames;
        }
    }

    options.out.createDirectory();
    int failures = 0;

    for (const auto scale : options.scales)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        const auto file = options.out.getChildFile ("orvane-card" + side + "-" + juce::String (scale) + "x.png");

        if (writePng (image, file))
            std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
        else
            ++failures;
    }

    editor.reset();
    return failures == 0 ? 0 : 1;
}
