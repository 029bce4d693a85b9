#pragma once

#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// A processor prepared at 48 kHz in stereo, with helpers to set parameters as a host does and to run
// blocks of a test signal through it.
struct ProcessorTest : ::testing::Test
{
    BrimwoldAudioProcessor processor;
    juce::MidiBuffer midi;

    void SetUp() override { prepare (48000.0, 512); }

    void prepare (double rate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void set (const juce::String& id, float normalised)
    {
        parameter (id).setValueNotifyingHost (normalised);
    }

    // Fills every channel with a sine of the given peak, continuing its phase across calls.
    void fillSine (juce::AudioBuffer<float>& buffer, double peak, double hz = 1000.0)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++sinePhase)
        {
            const auto x = (float) (peak * std::sin (2.0 * 3.141592653589793 * hz * (double) sinePhase / 48000.0));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, x);
        }
    }

    // Runs seconds of a sine in blocks of blockSize.
    void runSine (double seconds, double peak, int blockSize = 512, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        for (int done = 0; done < (int) (seconds * 48000.0); done += blockSize)
        {
            fillSine (buffer, peak);
            processor.processBlock (buffer, midi);
        }
    }

    long sinePhase = 0;
};
