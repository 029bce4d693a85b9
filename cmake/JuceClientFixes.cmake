# The framework's VST3 and LV2 plug-in wrappers trust the host's promised block size, and hosts break
# that promise. The VST3 wrapper copies a longer block into scratch space sized for the promised one
# (a heap overflow); the LV2 wrapper reallocates on the audio thread whenever a block is longer than the
# one before. Orvane builds both wrappers from copies mended here: a block longer than prepared is
# processed in parts of the prepared size, and the LV2 wrapper never reallocates while running.
# Every edit must find its place exactly once, so a framework update that moves the code stops the
# configure step instead of building an unmended wrapper.

set(orvane_VST3_find0 [==[
        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
            else jassertfalse;
        }
]==])
set(orvane_VST3_with0 [==[
        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processInPreparedParts<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processInPreparedParts<double> (data);
            else jassertfalse;
        }
]==])

set(orvane_VST3_find1 [==[
    };

    //==============================================================================
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {]==])
set(orvane_VST3_with1 [==[
    };

    //==============================================================================
    /*  Hosts sometimes send more samples than they prepared the plug-in for. The buffer mapper's
        scratch space holds only the prepared size, so a longer block is processed in parts of at most
        that size, each part seeing the host's buffers from its own offset.
    */
    template <typename FloatType>
    void processInPreparedParts (Vst::ProcessData& data)
    {
        const auto partSize = (Steinberg::int32) processSetup.maxSamplesPerBlock;

        if (partSize <= 0 || data.numSamples <= partSize)
        {
            processAudio<FloatType> (data);
            return;
        }

        constexpr int maxBuses = 8, maxChannels = 32;

        const auto fits = [] (Vst::AudioBusBuffers* buses, Steinberg::int32 numBuses)
        {
            if (numBuses > maxBuses)
                return false;

            for (Steinberg::int32 b = 0; b < numBuses; ++b)
                if (buses[b].numChannels > maxChannels)
                    return false;

            return true;
        };

        if (! fits (data.inputs, data.numInputs) || ! fits (data.outputs, data.numOutputs))
        {
            for (Steinberg::int32 b = 0; b < data.numOutputs; ++b)
                if (auto** channels = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[b]))
                    for (Steinberg::int32 c = 0; c < data.outputs[b].numChannels; ++c)
                        if (channels[c] != nullptr)
                            FloatVectorOperations::clear (channels[c], (int) data.numSamples);
            return;
        }

        Vst::AudioBusBuffers inputs[maxBuses], outputs[maxBuses];
        FloatType* inputChannels[maxBuses][maxChannels];
        FloatType* outputChannels[maxBuses][maxChannels];

        const auto offsetBuses = [] (Vst::AudioBusBuffers* source, Vst::AudioBusBuffers* dest,
                                     FloatType* (*channels)[maxChannels], Steinberg::int32 numBuses,
                                     Steinberg::int32 offset)
        {
            for (Steinberg::int32 b = 0; b < numBuses; ++b)
            {
                dest[b] = source[b];
                auto** sourceChannels = getAudioBusPointer (detail::Tag<FloatType>{}, source[b]);

                if (sourceChannels == nullptr)
                    continue;

                for (Steinberg::int32 c = 0; c < source[b].numChannels; ++c)
                    channels[b][c] = sourceChannels[c] != nullptr ? sourceChannels[c] + offset : nullptr;

                getAudioBusPointer (detail::Tag<FloatType>{}, dest[b]) = channels[b];
            }
        };

        for (Steinberg::int32 offset = 0; offset < data.numSamples; offset += partSize)
        {
            auto part = data;
            part.numSamples = jmin (partSize, data.numSamples - offset);
            offsetBuses (data.inputs, inputs, inputChannels, data.numInputs, offset);
            offsetBuses (data.outputs, outputs, outputChannels, data.numOutputs, offset);
            part.inputs = data.numInputs > 0 ? inputs : data.inputs;
            part.outputs = data.numOutputs > 0 ? outputs : data.outputs;
            processAudio<FloatType> (part);
        }
    }

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {]==])

set(orvane_LV2_find0 [==[

        midi.clear();
        playHead.invalidate();
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);

        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)
        {]==])
set(orvane_LV2_with0 [==[

        midi.clear();
        playHead.invalidate();

        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)
        {]==])

set(orvane_LV2_find1 [==[

        processor->setNonRealtime (ports.isFreeWheeling());

        for (auto i = 0, end = processor->getTotalNumInputChannels(); i < end; ++i)
            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());

        jassert (countNaNs (audio) == 0);
]==])
set(orvane_LV2_with1 [==[

        processor->setNonRealtime (ports.isFreeWheeling());

        // A host may send more samples than it promised: process such a block in parts of the prepared
        // size, so the buffer sized in prepare() is never outgrown. Never keep the old content when
        // resizing: that would reallocate whenever a block is longer than the one before.
        const auto partSize = (uint32_t) jmax (1, processor->getBlockSize());

        for (uint32_t offset = 0; offset < numSteps; offset += partSize)
            runPart (offset, jmin (partSize, numSteps - offset));

        writeOutputEvents();
    }

    void runPart (uint32_t offset, uint32_t numSteps)
    {
        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);

        for (auto i = 0, end = processor->getTotalNumInputChannels(); i < end; ++i)
            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i) + offset, audio.getNumSamples());

        jassert (countNaNs (audio) == 0);
]==])

set(orvane_LV2_find2 [==[
            {
                for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
                {
                    const auto ptr = ports.getBufferForAudioOutput (i);
                    std::fill (ptr, ptr + numSteps, 0.0f);
                }
            }]==])
set(orvane_LV2_with2 [==[
            {
                for (auto i = 0, end = processor->getTotalNumOutputChannels(); i < end; ++i)
                {
                    const auto ptr = ports.getBufferForAudioOutput (i) + offset;
                    std::fill (ptr, ptr + numSteps, 0.0f);
                }
            }]==])

set(orvane_LV2_find3 [==[
            const auto dst = ports.getBufferForAudioOutput (i);

            if (dst != nullptr)
                std::copy (src, src + numSteps, dst);
        }

        ports.prepareToWrite();
        auto* forge = ports.forge.get();
        lv2_shared::SequenceFrame sequence { forge, (uint32_t) 0 };]==])
set(orvane_LV2_with3 [==[
            const auto dst = ports.getBufferForAudioOutput (i);

            if (dst != nullptr)
                std::copy (src, src + numSteps, dst + offset);
        }
    }

    void writeOutputEvents()
    {
        ports.prepareToWrite();
        auto* forge = ports.forge.get();
        lv2_shared::SequenceFrame sequence { forge, (uint32_t) 0 };]==])

# The LV2 wrapper writes the company's website and address as <> when they are unset, and a host resolves
# <> to the metadata file itself: lilv then names dsp.ttl as the author's homepage and e-mail. Write them
# only when set, and an address as a mailto: link.
set(orvane_LV2_find4 [==[
              "\t\tfoaf:name \"" JucePlugin_Manufacturer "\" ;\n"
              "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
              "\t] ;\n"]==])
set(orvane_LV2_with4 [==[
              "\t\tfoaf:name \"" JucePlugin_Manufacturer "\" ;\n";

        if (const String website { JucePlugin_ManufacturerWebsite }; website.isNotEmpty())
            os << "\t\tfoaf:homepage <" << website << "> ;\n";

        if (const String email { JucePlugin_ManufacturerEmail }; email.isNotEmpty())
            os << "\t\tfoaf:mbox <" << (email.startsWith ("mailto:") ? email : "mailto:" + email) << "> ;\n";

        os << "\t] ;\n"]==])

# The LV2 wrapper writes the parameters' defaults, minima and maxima with six significant digits, so a
# host that starts from the metadata's default (as the framework's own host does) gets another value
# than the plug-in's: Gain's default 0.49615478515625 became 0.496155, and a state round trip then
# "changed" it. Write every number with enough digits to read back as the same float.
set(orvane_LV2_find5 [==[
            os << "\tlv2:default " << defaultValue << " ;\n"
                  "\tlv2:minimum " << min << " ;\n"
                  "\tlv2:maximum " << max;
]==])
set(orvane_LV2_with5 [==[
            const auto exact = [] (float v)
            {
                char text[32];
                std::snprintf (text, sizeof text, "%.9g", (double) v);
                return String (text);
            };

            os << "\tlv2:default " << exact (defaultValue) << " ;\n"
                  "\tlv2:minimum " << exact (min) << " ;\n"
                  "\tlv2:maximum " << exact (max);
]==])

# On Linux the LV2 wrapper runs the processor's timers on a message thread of its own, but the host
# destroys the instance on a thread of the host's: the processor's timers could be started on the one
# while the other stops them in its destructor (a data race the thread sanitizer showed with the editor
# cycling). Delete the processor under the message manager's lock, as the VST3 wrapper does.
set(orvane_LV2_find6 [==[
    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
]==])
set(orvane_LV2_with6 [==[
   #if JUCE_LINUX || JUCE_BSD
    struct MessageManagerLockedDeleter
    {
        void operator() (AudioProcessor* object) const noexcept
        {
            const MessageManagerLock mmLock;
            delete object;
        }
    };

    std::unique_ptr<AudioProcessor, MessageManagerLockedDeleter> processor { createProcessorInstance().release() };
   #else
    std::unique_ptr<AudioProcessor> processor = createProcessorInstance();
   #endif
]==])

function(orvane_mend_plugin_client format)
    set(target juce_audio_plugin_client_${format})
    if(NOT TARGET ${target})
        return()
    endif()

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(mended_sources)
    foreach(source IN LISTS sources)
        get_filename_component(name "${source}" NAME)
        if(NOT name STREQUAL "juce_audio_plugin_client_${format}.cpp")
            list(APPEND mended_sources "${source}")
            continue()
        endif()

        file(READ "${source}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        set(i 0)
        while(DEFINED orvane_${format}_find${i})
            string(FIND "${text}" "${orvane_${format}_find${i}}" first)
            string(FIND "${text}" "${orvane_${format}_find${i}}" final REVERSE)
            if(first EQUAL -1 OR NOT first EQUAL final)
                message(FATAL_ERROR "The framework's ${format} plug-in wrapper (${source}) differs from the one "
                                    "cmake/JuceClientFixes.cmake mends (edit ${i}): review the edits for this version.")
            endif()
            string(REPLACE "${orvane_${format}_find${i}}" "${orvane_${format}_with${i}}" text "${text}")
            math(EXPR i "${i} + 1")
        endwhile()

        set(mended "${CMAKE_BINARY_DIR}/juce-mended/${name}")
        file(WRITE "${mended}.new" "${text}")
        configure_file("${mended}.new" "${mended}" COPYONLY)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
        list(APPEND mended_sources "${mended}")
    endforeach()

    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${mended_sources}")
endfunction()

orvane_mend_plugin_client(VST3)
orvane_mend_plugin_client(LV2)

# The framework's message-manager lock, when taken on the message thread itself, is had at once without
# a blocking message; its exit() then does nothing, so the entry mutex taken on the way in stays held and
# is destroyed locked (undefined behaviour; another thread can never take that lock again). Seen by the
# thread sanitizer on every VST3 instantiation, whose wrapper takes this lock on the message thread.
set(orvane_events_find0 [==[
    const auto result = tryAcquire (lockIsMandatory);

    if (! result)
        entryMutex.exit();
]==])
set(orvane_events_with0 [==[
    const auto result = tryAcquire (lockIsMandatory);

    // Had on the message thread itself, the lock needs no blocking message and exit() leaves the entry
    // mutex alone: release it here, or it stays held and is destroyed locked.
    if (! result || blockingMessage == nullptr)
        entryMutex.exit();
]==])

# Mends one source file of a module that its unity file includes: the unity file is compiled from a copy
# whose includes point into the module, except for the mended file.
function(orvane_mend_module module file)
    set(target juce_${module})
    if(NOT TARGET ${target})
        return()
    endif()

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(mended_sources)
    foreach(source IN LISTS sources)
        get_filename_component(name "${source}" NAME)
        if(NOT name STREQUAL "juce_${module}.cpp")
            list(APPEND mended_sources "${source}")
            continue()
        endif()

        get_filename_component(module_dir "${source}" DIRECTORY)
        file(READ "${module_dir}/${file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        set(i 0)
        while(DEFINED orvane_${module}_find${i})
            string(FIND "${text}" "${orvane_${module}_find${i}}" first)
            string(FIND "${text}" "${orvane_${module}_find${i}}" final REVERSE)
            if(first EQUAL -1 OR NOT first EQUAL final)
                message(FATAL_ERROR "The framework's ${module}/${file} differs from the one "
                                    "cmake/JuceClientFixes.cmake mends (edit ${i}): review the edits for this version.")
            endif()
            string(REPLACE "${orvane_${module}_find${i}}" "${orvane_${module}_with${i}}" text "${text}")
            math(EXPR i "${i} + 1")
        endwhile()

        set(mended_dir "${CMAKE_BINARY_DIR}/juce-mended/${module}")
        file(WRITE "${mended_dir}/${file}.new" "${text}")
        configure_file("${mended_dir}/${file}.new" "${mended_dir}/${file}" COPYONLY)

        file(READ "${source}" unity)
        string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${module_dir}/\\1\"" unity "${unity}")
        string(REPLACE "#include \"${module_dir}/${file}\"" "#include \"${mended_dir}/${file}\"" unity "${unity}")
        file(WRITE "${mended_dir}/${name}.new" "${unity}")
        configure_file("${mended_dir}/${name}.new" "${mended_dir}/${name}" COPYONLY)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" "${module_dir}/${file}")
        list(APPEND mended_sources "${mended_dir}/${name}")
    endforeach()

    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${mended_sources}")
endfunction()

orvane_mend_module(events messages/juce_MessageManager.cpp)
