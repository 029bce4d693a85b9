#include "HostedFormats.h"
#include "TortureSchedule.h"
#include "processor/ParameterPorts.h"
#include "processor/PluginProcessor.h"
#include "processor/lv2/HostBypassFade.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

// What hosts do to a plug-in, through the built VST3 and LV2: odd rates and block sizes, blocks longer
// than promised, automation of every parameter, the host's bypass, state saved and restored, the editor
// opened and closed while audio plays, and garbage on the input. Each run draws a seed and prints it;
// ORVANE_TORTURE_SEED repeats a run, ORVANE_TORTURE_EPISODES and ORVANE_TORTURE_CONCURRENT lengthen it.
namespace
{
    using namespace torture;

    std::uint64_t theSeed()
    {
        static const std::uint64_t seed = runSeed();
        return seed;
    }

    std::string seedText (const HostedFormat& format)
    {
        return std::string (format.name) + ", seed " + std::to_string (theSeed()) + " (ORVANE_TORTURE_SEED="
             + std::to_string (theSeed()) + " repeats it)";
    }

    // A saved state as lines a person can compare: the LV2 host's session text line by line, with the
    // plug-in's own state (base64 inside it) opened up into its XML; a binary state as its XML.
    juce::StringArray readableState (const juce::MemoryBlock& blob)
    {
        const auto xmlLines = [] (const juce::MemoryBlock& binary)
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (binary.getData(), (int) binary.getSize());
            return xml != nullptr ? juce::StringArray::fromLines (xml->toString()) : juce::StringArray { "(not a state)" };
        };

        if (juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()) != nullptr)
            return xmlLines (blob);
        const auto text = blob.toString();

        juce::StringArray lines;
        for (const auto& line : juce::StringArray::fromLines (text))
        {
            juce::MemoryBlock inner;
            const auto quoted = line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
            if (quoted.length() > 64 && inner.fromBase64Encoding (quoted))
                lines.addArray (xmlLines (inner));
            else
                lines.add (line);
        }
        return lines;
    }

    // The lines of two saved states that differ, for a failure's message.
    std::string stateDifference (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
    {
        const auto a = readableState (expected), b = readableState (actual);
        std::string text;
        for (const auto& line : a)
            if (! b.contains (line))
                text += "\n  expected: " + line.trim().toStdString();
        for (const auto& line : b)
            if (! a.contains (line))
                text += "\n  actual:   " + line.trim().toStdString();
        if (text.empty() && expected != actual)
        {
            // The same lines, otherwise arranged: show where the bytes part.
            const auto* x = static_cast<const char*> (expected.getData());
            const auto* y = static_cast<const char*> (actual.getData());
            size_t at = 0;
            while (at < expected.getSize() && at < actual.getSize() && x[at] == y[at])
                ++at;
            const auto around = [at] (const juce::MemoryBlock& m)
            {
                const auto from = at > 80 ? at - 80 : 0;
                return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + from,
                                               (int) (std::min (m.getSize(), at + 80) - from)).toStdString();
            };
            text += "\n  sizes " + std::to_string (expected.getSize()) + " and " + std::to_string (actual.getSize())
                  + ", first difference at byte " + std::to_string (at) + "\n  expected: " + around (expected)
                  + "\n  actual:   " + around (actual);
        }
        return text;
    }

    std::uint64_t formatSeed (const HostedFormat& format, std::uint64_t salt)
    {
        return theSeed() * 0x9E3779B97F4A7C15ull + (std::uint64_t) (format.speaksPorts ? 2 : 1) + salt;
    }

    bool sameSample (float a, float b)
    {
        return a == b || (std::isnan (a) && std::isnan (b));
    }

    // What no host may ever hear: a denormal, or anything not finite where the input frame was finite.
    std::string outputFault (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            bool finiteInput = true;
            for (int ch = 0; ch < in.getNumChannels(); ++ch)
                finiteInput = finiteInput && std::isfinite (in.getSample (ch, i));

            for (int ch = 0; ch < out.getNumChannels(); ++ch)
            {
                const float y = out.getSample (ch, i);
                // Bypass and power off hand the host's own samples back bit for bit, its denormals
                // included; a denormal the plug-in made is a fault.
                const bool passedThrough = ch < in.getNumChannels() && std::memcmp (&y, in.getReadPointer (ch) + i, sizeof (float)) == 0;
                if (std::fpclassify (y) == FP_SUBNORMAL && ! passedThrough)
                    return "denormal output " + std::to_string (y) + " at sample " + std::to_string (i) + ", channel " + std::to_string (ch);
                if (finiteInput && ! std::isfinite (y))
                    return "non-finite output at sample " + std::to_string (i) + ", channel " + std::to_string (ch) + " for a finite input";
            }
        }
        return {};
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool haveDisplay()
    {
        return std::getenv ("DISPLAY") != nullptr;
    }

    // One plugged-in instance and one in-process processor, kept at the same parameter values.
    struct TwinRig
    {
        const HostedFormat& format;
        juce::AudioPluginFormatManager manager;
        std::unique_ptr<juce::AudioPluginInstance> hosted;
        BrimwoldAudioProcessor mirror;
        std::array<juce::AudioProcessorParameter*, numParameters> hostedParams {};
        std::array<juce::AudioProcessorParameter*, numParameters> mirrorParams {};
        std::vector<ParameterPort> ports = parameterPortsOf (mirror);
        juce::MidiBuffer midi;

        // The LV2 host's bypass as the plug-in answers it: a crossfade to the dry input.
        lv2entry::HostBypassFade mirrorFade;
        juce::AudioBuffer<float> dry;

        explicit TwinRig (const HostedFormat& f) : format (f)
        {
            hosted = loadHosted (manager, format);
            if (hosted == nullptr)
                return;
            for (int i = 0; i < numParameters; ++i)
            {
                hostedParams[(size_t) i] = hostedParameterNamed (*hosted, orvaneParameterNames[i]);
                mirrorParams[(size_t) i] = mirror.getParameters()[i];
            }
        }

        bool ready() const
        {
            return hosted != nullptr && std::all_of (hostedParams.begin(), hostedParams.end(), [] (auto* p) { return p != nullptr; });
        }

        static bool setLayout (juce::AudioProcessor& p, int channels)
        {
            auto layout = p.getBusesLayout();
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            layout.inputBuses.getReference (0) = set;
            layout.outputBuses.getReference (0) = set;
            return p.setBusesLayout (layout);
        }

        bool prepare (const Episode& e)
        {
            hosted->releaseResources();
            mirror.releaseResources();
            if (format.offersMono && ! setLayout (*hosted, e.channels))
                return false;
            if (! setLayout (mirror, e.channels))
                return false;
            hosted->prepareToPlay (e.rate, e.preparedBlock);
            // The LV2 host makes a new instance on every prepare: find the plug-in's code afresh.
            if (ScopedRealtimeGuard::isAvailable() && ScopedRealtimeGuard::countOnlyCallsFrom ("Orvane.so") == 0)
                ADD_FAILURE() << "the plug-in's code was not found among the loaded libraries";
            mirror.setRateAndBufferSizeDetails (e.rate, e.preparedBlock);
            mirror.prepareToPlay (e.rate, e.preparedBlock);
            if (format.speaksPorts)
            {
                mirrorFade.prepare (e.rate);
                mirrorFade.setEnabled (hosted->getBypassParameter()->getValue() < 0.5f);
                mirrorFade.jumpToTarget();
                dry.setSize (e.channels, std::max (1, 2 * e.preparedBlock));
            }
            return hosted->getTotalNumInputChannels() == e.channels;
        }

        // A processor value as the host sets it, and as the processor then holds it: through LV2 the
        // value travels in the port's own units, with the host's float arithmetic on the way.
        std::pair<float, float> hostedAndHeld (int index, float value) const
        {
            if (! format.speaksPorts)
                return { value, value };
            const auto& port = ports[(size_t) index];
            const juce::NormalisableRange<float> range (port.minimum, port.maximum);
            const float hostedValue = range.convertTo0to1 (port.toPort (value));
            return { hostedValue, port.toNormalised (range.convertFrom0to1 (hostedValue)) };
        }

        void setBoth (const Values& v)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto [hostedValue, heldValue] = hostedAndHeld (i, v[(size_t) i]);
                hostedParams[(size_t) i]->setValueNotifyingHost (hostedValue);
                mirrorParams[(size_t) i]->setValueNotifyingHost (heldValue);
            }
        }

        // The in-process processor, with the LV2 host's bypass answered as the plug-in answers it.
        void processMirror (juce::AudioBuffer<float>& buffer, bool hostBypassed)
        {
            if (! format.speaksPorts)
            {
                mirror.processBlock (buffer, midi);
                return;
            }

            // The plug-in's whole run, the crossfade included, flushes denormals.
            const juce::ScopedNoDenormals noDenormals;
            mirrorFade.setEnabled (! hostBypassed);
            if (mirrorFade.isFullyDry())
                return;
            const bool fading = ! mirrorFade.isFullyProcessed();
            const int n = buffer.getNumSamples();
            if (fading)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    dry.copyFrom (ch, 0, buffer, ch, 0, n);
            mirror.processBlock (buffer, midi);
            if (fading)
                mirrorFade.mix (buffer.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), buffer.getNumChannels(), n);
        }

        juce::MemoryBlock hostedState()
        {
            juce::MemoryBlock m;
            hosted->getStateInformation (m);
            return m;
        }

        juce::MemoryBlock mirrorState()
        {
            juce::MemoryBlock m;
            mirror.getStateInformation (m);
            return m;
        }

        Values hostedValues() const
        {
            Values v {};
            for (int i = 0; i < numParameters; ++i)
                v[(size_t) i] = hostedParams[(size_t) i]->getValue();
            return v;
        }
    };

    struct Tally
    {
        long blocks = 0, frames = 0, allocations = 0, stateTrips = 0, editorCycles = 0, stateActions = 0;
    };

    // Runs one episode through both processors block by block on this thread; the first difference or
    // fault ends it with a failure that names the seed, the episode and the block.
    class DeterministicRun
    {
    public:
        DeterministicRun (TwinRig& r, Tally& t) : rig (r), tally (t) {}

        void run (const Episode& e)
        {
            const std::string where = seedText (rig.format) + ", " + e.describe();
            if (! rig.prepare (e))
            {
                ADD_FAILURE() << where << ": the layout was refused";
                return;
            }

            const int maxBlock = std::max (1, 2 * e.preparedBlock);
            juce::AudioBuffer<float> hostedBuffer (e.channels, maxBlock), mirrorBuffer (e.channels, maxBlock), input (e.channels, maxBlock);

            for (size_t n = 0; n < e.blocks.size(); ++n)
            {
                const Block& b = e.blocks[n];
                const std::string at = where + ", block " + std::to_string (n) + " (" + std::to_string (b.size) + " frames from "
                                     + std::to_string (b.start) + (b.hostBypass ? ", host bypass" : "") + ")";

                if (b.stateTrip)
                    restoreSavedState (at);
                else
                    automate (e, b);

                const float bypassSeen = bypassThePluginSees (b);
                rig.mirrorParams[bypass]->setValueNotifyingHost (bypassSeen);

                for (auto* buffer : { &hostedBuffer, &mirrorBuffer, &input })
                {
                    buffer->setSize (e.channels, b.size, false, false, true);
                    for (int ch = 0; ch < e.channels; ++ch)
                        buffer->copyFrom (ch, 0, e.input[(size_t) ch].data() + b.start, b.size);
                }

                {
                    ScopedRealtimeGuard guard;
                    if (b.hostBypass && ! rig.format.speaksPorts)
                        rig.hosted->processBlockBypassed (hostedBuffer, rig.midi);
                    else
                        rig.hosted->processBlock (hostedBuffer, rig.midi);
                    if (ScopedRealtimeGuard::isAvailable() && guard.allocations() > 0)
                    {
                        tally.allocations += guard.allocations();
                        ADD_FAILURE() << at << ": " << guard.allocations() << " heap allocation(s) on the audio thread";
                        return;
                    }
                }
                rig.processMirror (mirrorBuffer, b.hostBypass);
                ++tally.blocks;
                tally.frames += b.size;

                if (const auto fault = outputFault (input, hostedBuffer); ! fault.empty())
                {
                    ADD_FAILURE() << at << ": " << fault;
                    return;
                }
                for (int ch = 0; ch < e.channels; ++ch)
                    for (int i = 0; i < b.size; ++i)
                        if (! sameSample (hostedBuffer.getSample (ch, i), mirrorBuffer.getSample (ch, i)))
                        {
                            ADD_FAILURE() << at << ": the plugged-in processor gave " << hostedBuffer.getSample (ch, i)
                                          << " and the in-process one " << mirrorBuffer.getSample (ch, i)
                                          << " at sample " << i << ", channel " << ch;
                            return;
                        }

                if (b.stateTrip)
                    checkRecallAndSave (at);
            }
        }

    private:
        void automate (const Episode& e, const Block& b)
        {
            const int first = (b.start + automationStep - 1) / automationStep;
            const int last = (b.start + b.size - 1) / automationStep;
            for (int k = first; k <= last; ++k)
                rig.setBoth (e.automation[(size_t) k]);
        }

        // The VST3 host sets the bypass parameter for a bypassed block and clears it on the first block
        // after; the LV2 host sets the plug-in's "enabled" port (shown by the host as its "Bypass"
        // parameter), which leaves Master Bypass alone.
        float bypassThePluginSees (const Block& b)
        {
            if (rig.format.speaksPorts)
            {
                rig.hosted->getBypassParameter()->setValueNotifyingHost (b.hostBypass ? 1.0f : 0.0f);
                return rig.mirrorParams[bypass]->getValue();
            }

            hostTouchedBypass = b.hostBypass || lastBlockHostBypassed;
            float seen = rig.mirrorParams[bypass]->getValue();
            if (b.hostBypass)
                seen = 1.0f;
            else if (lastBlockHostBypassed)
                seen = 0.0f;
            lastBlockHostBypassed = b.hostBypass;
            return seen;
        }

        void restoreSavedState (const std::string& at)
        {
            ++tally.stateTrips;
            if (savedHosted.getSize() == 0)
                return;

            rig.hosted->setStateInformation (savedHosted.getData(), (int) savedHosted.getSize());
            rig.mirror.setStateInformation (savedMirror.getData(), (int) savedMirror.getSize());
            EXPECT_EQ (rig.hostedState(), savedHosted) << at << ": getState right after setState gave other bytes";
            EXPECT_EQ (rig.mirrorState(), savedMirror) << at << ": the in-process processor's state changed on a round trip";
            recallPending = true;
        }

        // After one block, so that an LV2 plug-in has reported its restored values back.
        void checkRecallAndSave (const std::string& at)
        {
            if (recallPending)
            {
                const auto now = rig.hostedValues();
                for (int i = 0; i < numParameters; ++i)
                {
                    const bool hostMovedBypass = i == bypass && hostTouchedBypass;
                    if (! hostMovedBypass)
                        EXPECT_EQ (now[(size_t) i], savedValues[(size_t) i]) << at << ": " << orvaneParameterNames[i] << " was not recalled";
                }
                recallPending = false;
            }
            savedHosted = rig.hostedState();
            savedMirror = rig.mirrorState();
            savedValues = rig.hostedValues();
        }

        TwinRig& rig;
        Tally& tally;
        bool lastBlockHostBypassed = false;
        bool recallPending = false;
        bool hostTouchedBypass = false;
        juce::MemoryBlock savedHosted, savedMirror;
        Values savedValues {};
    };

    struct HostTorture : ::testing::TestWithParam<HostedFormat> {};
}

TEST_P (HostTorture, ScheduleThroughThePluginMatchesTheInProcessProcessor)
{
    const auto& format = GetParam();
    std::cout << "[ torture  ] " << seedText (format) << std::endl;
    SCOPED_TRACE (seedText (format));

    TwinRig rig (format);
    ASSERT_TRUE (rig.ready());

    Generator generator (formatSeed (format, 0));
    Tally tally;
    DeterministicRun runner (rig, tally);
    for (const auto& episode : generator.schedule (envInt ("ORVANE_TORTURE_EPISODES", 24), format.offersMono))
    {
        runner.run (episode);
        pumpMessages (1);
        if (HasFailure())
            break;
    }

    std::cout << "[ torture  ] " << format.name << ": " << tally.blocks << " blocks, " << tally.frames << " frames, "
              << tally.stateTrips << " state round trips" << (ScopedRealtimeGuard::isAvailable() ? "" : " (allocation count off)")
              << std::endl;
}

namespace
{
    // Audio on its own thread, automation from a second one, state and the editor on the message
    // thread, all at once. Timing decides what meets what, so only the invariants are asserted here;
    // the exact comparison is the deterministic test's.
    class ConcurrentRun
    {
    public:
        ConcurrentRun (TwinRig& r, Tally& t, std::uint64_t seed) : rig (r), tally (t), generator (seed) {}

        void run (const Episode& e, int stateActions, int editorCycles)
        {
            const std::string where = seedText (rig.format) + ", concurrent " + e.describe();
            ASSERT_TRUE (rig.prepare (e)) << where;

            std::atomic<long> framesDone { 0 };
            std::atomic<bool> messageThreadDone { false }, audioDone { false };
            std::mutex faultLock;
            std::string fault;
            long allocations = 0, blocks = 0;

            std::thread audio ([&]
            {
                const int maxBlock = std::max (1, 2 * e.preparedBlock);
                juce::AudioBuffer<float> buffer (e.channels, maxBlock), input (e.channels, maxBlock);
                juce::MidiBuffer midi;
                std::string found;
                for (int pass = 0; ! messageThreadDone.load() || pass == 0; ++pass)
                {
                    for (const auto& b : e.blocks)
                    {
                        for (auto* buf : { &buffer, &input })
                        {
                            buf->setSize (e.channels, b.size, false, false, true);
                            for (int ch = 0; ch < e.channels; ++ch)
                                buf->copyFrom (ch, 0, e.input[(size_t) ch].data() + b.start, b.size);
                        }

                        {
                            // A new thread's first call makes the C library allocate the thread-local
                            // storage of the plug-in's library; a DAW's audio thread pays that once, so
                            // the first block of each thread is not counted.
                            const juce::ScopedLock callbackLock (rig.hosted->getCallbackLock());
                            ScopedRealtimeGuard guard;
                            rig.hosted->processBlock (buffer, midi);
                            if (blocks > 0)
                                allocations += guard.allocations();
                        }
                        ++blocks;
                        if (found.empty())
                            found = outputFault (input, buffer);
                        framesDone += b.size;
                    }
                }
                if (! found.empty())
                {
                    const std::lock_guard<std::mutex> lock (faultLock);
                    fault = found;
                }
                audioDone = true;
            });

            // Drawn here, before the thread starts: the message thread keeps drawing from the same
            // generator, and a draw from both threads would race and make the seed repeat nothing.
            const auto automationSeed = (std::uint64_t) generator.integer (0, 1 << 30);
            std::thread automation ([&, automationSeed]
            {
                Generator values (automationSeed);
                long nextMark = 0;
                while (! audioDone.load())
                {
                    if (framesDone.load() < nextMark)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    const auto v = values.randomValues();
                    for (int i = 0; i < numParameters; ++i)
                        rig.hostedParams[(size_t) i]->setValueNotifyingHost (v[(size_t) i]);
                    nextMark = framesDone.load() + automationStep;
                }
            });

            std::vector<juce::MemoryBlock> saved;
            int editorsLeft = haveDisplay() ? editorCycles : 0;
            for (int action = 0; action < stateActions || editorsLeft > 0; ++action)
            {
                if (editorsLeft > 0 && (action >= stateActions || generator.chance (0.3)))
                {
                    cycleEditor (where);
                    --editorsLeft;
                    continue;
                }
                if (saved.empty() || generator.chance (0.5))
                    saved.push_back (rig.hostedState());
                else
                {
                    const auto& blob = saved[(size_t) generator.integer (0, (int) saved.size() - 1)];
                    rig.hosted->setStateInformation (blob.getData(), (int) blob.getSize());
                }
                ++tally.stateActions;
                pumpMessages (1);
            }
            messageThreadDone = true;
            audio.join();
            automation.join();

            tally.blocks += blocks;
            if (ScopedRealtimeGuard::isAvailable())
                EXPECT_EQ (allocations, 0) << where << ": heap allocations on the audio thread";
            EXPECT_EQ (fault, "") << where;

            // Quiet again: a saved state still comes back whole.
            checkRoundTripWhileStill (where);
        }

    private:
        void cycleEditor (const std::string& where)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (rig.hosted->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << where << ": no editor";
            editor->setVisible (true);
            editor->addToDesktop (0);
            pumpMessages (generator.integer (5, 30));
            for (int r = generator.integer (1, 3); --r >= 0;)
            {
                editor->setSize (generator.integer (300, 900), generator.integer (400, 1200));
                pumpMessages (generator.integer (2, 15));
            }
            editor->setVisible (false);
            pumpMessages (40);
            editor.reset();
            pumpMessages (2);
            ++tally.editorCycles;
        }

        // Quiet again, a saved state comes back whole and stays: after a block the plug-in still holds
        // exactly the restored values. (Read through the plug-in's own state: the VST3 host's copies of
        // the values can lag behind after heavy automation from other threads.)
        void checkRoundTripWhileStill (const std::string& where)
        {
            // A host gone quiet still runs the plug-in; here it first takes every parameter to both
            // ends, a block after each. After the restores above, a port the host sets back to the very
            // value it held before one of them is, to the plug-in, a port the host has not touched
            // since (a port is only a value: the two cannot be told apart), and it keeps the restored
            // value, which may differ when that state was saved while audio ran.
            for (const float end : { 0.0f, 1.0f })
            {
                Values ends;
                ends.fill (end);
                rig.setBoth (ends);
                runStillBlock();
            }
            rig.setBoth (generator.randomValues());
            runStillBlock();
            const auto blob = rig.hostedState();

            rig.setBoth (generator.randomValues());
            runStillBlock();
            rig.hosted->setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (rig.hostedState(), blob) << where << ": getState right after setState gave other bytes"
                                                << stateDifference (blob, rig.hostedState());
            runStillBlock();
            EXPECT_EQ (rig.hostedState(), blob) << where << ": the restored values did not stay"
                                                << stateDifference (blob, rig.hostedState());
        }

        void runStillBlock()
        {
            juce::AudioBuffer<float> buffer (rig.hosted->getTotalNumInputChannels(), 64);
            buffer.clear();
            juce::MidiBuffer midi;
            rig.hosted->processBlock (buffer, midi);
        }

        TwinRig& rig;
        Tally& tally;
        Generator generator;
    };
}

TEST_P (HostTorture, HostThreadsStateAndEditorWhileAudioRuns)
{
    const auto& format = GetParam();
    std::cout << "[ torture  ] " << seedText (format) << std::endl;
    SCOPED_TRACE (seedText (format));
    if (! haveDisplay())
        std::cout << "[ torture  ] no display: the editor cycles are left out" << std::endl;

    TwinRig rig (format);
    ASSERT_TRUE (rig.ready());

    Generator generator (formatSeed (format, 1));
    Tally tally;
    ConcurrentRun runner (rig, tally, formatSeed (format, 2));
    const int episodes = envInt ("ORVANE_TORTURE_CONCURRENT", 4);
    for (const auto& episode : generator.schedule (episodes, format.offersMono))
    {
        runner.run (episode, 24, 3);
        if (HasFailure())
            break;
    }

    std::cout << "[ torture  ] " << format.name << ": " << tally.blocks << " blocks while " << tally.stateActions
              << " state saves and restores and " << tally.editorCycles << " editor cycles ran" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTorture, ::testing::ValuesIn (hostedFormats),
                          [] (const auto& info) { return std::string (info.param.name); });
