# The framework's VST3 plug-in wrapper trusts the host's promised block size, and hosts break that
# promise: it copies a longer block into scratch space sized for the promised one (a heap overflow).
# Orvane builds the wrapper from a copy mended here: a block longer than prepared is processed in parts
# of the prepared size. (The LV2 bundle is Orvane's own entry, processor/lv2, not the framework's.)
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
