#include "BadStateCases.h"
#include "ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// A host calls the processor from several threads at once: audio on its own thread, automation from
// another, state saved and restored from a third, while the message thread runs the framework's timers
// (which copy parameter values into the state tree). Nothing may go non-finite, and once the threads
// are done a state round trip still restores every value. Built with the thread sanitizer, this is the
// case that shows a data race between them.
TEST_F (ProcessorTest, StateAndAutomationFromOtherThreadsWhileAudioRuns)
{
    // Audio runs until both it and the state thread have done their share, however fast either is:
    // a quick chain once finished its blocks before the first state trip was done.
    constexpr long blocksToRun = 1500;
    constexpr long stateTripsToRun = 20;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, nonFiniteBlocks { 0 }, stateTrips { 0 }, automationChanges { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer none;
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        while (blocks.load() < blocksToRun || stateTrips.load() < stateTripsToRun || automationChanges.load() < blocksToRun)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, noise (random));
            processor.processBlock (buffer, none);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                    {
                        ++nonFiniteBlocks;
                        ch = 2;
                        break;
                    }
            ++blocks;
        }
        stop = true;
    });

    std::thread automation ([&]
    {
        std::mt19937 random (6);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        while (! stop.load())
        {
            auto* p = processor.getParameters()[(int) (random() % 8)];
            p->beginChangeGesture();
            p->setValueNotifyingHost (value (random));
            p->endChangeGesture();
            ++automationChanges;
            std::this_thread::yield();
        }
    });

    const auto ours = badstate::canonicalState();
    std::thread states ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            processor.setStateInformation (ours.getData(), (int) ours.getSize());
            ++stateTrips;
            std::this_thread::yield();
        }
    });

    while (! stop.load())
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
        std::this_thread::yield();
    }

    audio.join();
    automation.join();
    states.join();

    EXPECT_EQ (nonFiniteBlocks.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_GE (stateTrips.load(), stateTripsToRun);
    EXPECT_GE (automationChanges.load(), blocksToRun);

    // A host may leave a switch between its steps; the saved state holds the step, so compare states.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    BrimwoldAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (badstate::stateOf (other), saved);
}
