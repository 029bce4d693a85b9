# The framework's window embedding on Linux (used by a host to show a plug-in's editor) answers a
# resize of the embedded window with a deferred call that does not check its component still exists:
# a window closed soon after it opened could crash. Every target of this build compiles the framework's
# extra GUI module from a copy in which that call first checks its component. The edit must find its
# place exactly once, so a framework update that moves the code stops the configure step.

function(orvane_mend_window_embedding)
    if(NOT TARGET juce_gui_extra)
        return()
    endif()

    get_target_property(sources juce_gui_extra INTERFACE_SOURCES)
    set(kept)
    foreach(source IN LISTS sources)
        get_filename_component(name "${source}" NAME)
        if(NOT name STREQUAL "juce_gui_extra.cpp")
            list(APPEND kept "${source}")
            continue()
        endif()

        get_filename_component(module_dir "${source}" DIRECTORY)
        set(embedding "${module_dir}/native/juce_XEmbedComponent_linux.cpp")
        file(READ "${embedding}" text)
        set(find [==[MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});]==])
        set(with [==[MessageManager::callAsync ([this, ownerStillThere = Component::SafePointer<Component> (&owner)]
                                                   {
                                                       if (ownerStillThere != nullptr)
                                                           componentMovedOrResized (owner, true, true);
                                                   });]==])
        string(FIND "${text}" "${find}" first)
        string(FIND "${text}" "${find}" final REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL final)
            message(FATAL_ERROR "${embedding} differs from the one cmake/JuceWindowEmbeddingFix.cmake mends: "
                                "review the edit for this version")
        endif()
        string(REPLACE "${find}" "${with}" text "${text}")
        set(mended_embedding "${CMAKE_BINARY_DIR}/juce-mended/juce_XEmbedComponent_linux.cpp")
        file(WRITE "${mended_embedding}.new" "${text}")
        configure_file("${mended_embedding}.new" "${mended_embedding}" COPYONLY)

        # The module's unity source, with its relative includes made absolute and the mended copy in.
        file(READ "${source}" unity)
        string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${module_dir}/\\1\"" unity "${unity}")
        string(REPLACE "#include \"${module_dir}/native/juce_XEmbedComponent_linux.cpp\""
                       "#include \"${mended_embedding}\"" unity "${unity}")
        set(mended_unity "${CMAKE_BINARY_DIR}/juce-mended/juce_gui_extra.cpp")
        file(WRITE "${mended_unity}.new" "${unity}")
        configure_file("${mended_unity}.new" "${mended_unity}" COPYONLY)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" "${embedding}")
        list(APPEND kept "${mended_unity}")
    endforeach()

    set_property(TARGET juce_gui_extra PROPERTY INTERFACE_SOURCES "${kept}")
endfunction()

orvane_mend_window_embedding()
