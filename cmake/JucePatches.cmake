# Our mends to the framework live in patches/juce, one reviewable patch file each, headed by what it
# mends, why, and the framework version it was made against. At configure time they are applied in
# order to copies of the framework's files in the build folder, and the framework's modules are
# compiled from those copies; the framework's own tree is never touched. A patch that no longer applies
# stops the configure step and names itself.

find_program(ORVANE_PATCH_PROGRAM patch)
if(NOT ORVANE_PATCH_PROGRAM)
    message(FATAL_ERROR "the framework's mends need the patch program (Debian's package: patch)")
endif()

# Makes every target that compiles the mended file compile the copy instead: a source a target lists
# itself (the plug-in client's format wrappers) is swapped for the copy; a file the module's unity
# source includes gets a copy of that unity source whose includes point into the module, except for
# the mended files.
function(orvane_compile_mended_module juce_root mended_root module files)
    foreach(rel IN LISTS files)
        get_filename_component(stem "${rel}" NAME_WE)
        if(TARGET ${stem})
            get_target_property(sources ${stem} INTERFACE_SOURCES)
            list(FIND sources "${juce_root}/${rel}" at)
            if(at EQUAL -1)
                message(FATAL_ERROR "patches/juce mends ${rel}, but ${stem} no longer compiles it")
            endif()
            list(REMOVE_AT sources ${at})
            list(INSERT sources ${at} "${mended_root}/${rel}")
            set_property(TARGET ${stem} PROPERTY INTERFACE_SOURCES "${sources}")
            list(REMOVE_ITEM files "${rel}")
        endif()
    endforeach()

    if(NOT files)
        return()
    endif()
    if(NOT TARGET ${module})
        message(FATAL_ERROR "patches/juce mends ${files}, but no target ${module} compiles it")
    endif()

    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(module_dir "${juce_root}/modules/${module}")
    set(mended_sources)
    foreach(source IN LISTS sources)
        if(NOT source STREQUAL "${module_dir}/${module}.cpp")
            list(APPEND mended_sources "${source}")
            continue()
        endif()

        file(READ "${source}" unity)
        string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${module_dir}/\\1\"" unity "${unity}")
        foreach(rel IN LISTS files)
            string(REPLACE "#include \"${juce_root}/${rel}\"" "#include \"${mended_root}/${rel}\"" unity "${unity}")
        endforeach()
        file(WRITE "${mended_root}/staging/modules/${module}/${module}.cpp" "${unity}")
        configure_file("${mended_root}/staging/modules/${module}/${module}.cpp" "${mended_root}/modules/${module}/${module}.cpp" COPYONLY)
        list(APPEND mended_sources "${mended_root}/modules/${module}/${module}.cpp")
    endforeach()
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${mended_sources}")
endfunction()

function(orvane_patch_juce)
    get_target_property(core_sources juce_core INTERFACE_SOURCES)
    list(GET core_sources 0 core_source)
    string(REGEX REPLACE "/modules/juce_core/.*$" "" juce_root "${core_source}")
    set(mended_root "${CMAKE_BINARY_DIR}/juce-mended")
    set(staging "${mended_root}/staging")
    file(REMOVE_RECURSE "${staging}")

    file(GLOB patches "${PROJECT_SOURCE_DIR}/patches/juce/*.patch")
    list(SORT patches)
    set(mended_files)
    foreach(patch IN LISTS patches)
        get_filename_component(patch_name "${patch}" NAME)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" rel "${line}")
            if(NOT rel IN_LIST mended_files)
                # The patches are written with plain line ends; some of the framework's files have CRLF.
                file(READ "${juce_root}/${rel}" text)
                string(REPLACE "\r\n" "\n" text "${text}")
                file(WRITE "${staging}/${rel}" "${text}")
                list(APPEND mended_files "${rel}")
            endif()
        endforeach()

        execute_process(
            COMMAND "${ORVANE_PATCH_PROGRAM}" -p1 --batch --forward --silent --no-backup-if-mismatch -r - -i "${patch}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "patches/juce/${patch_name} no longer applies to the framework in ${juce_root}:\n"
                                "${output}Review the patch for this version of the framework.")
        endif()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
    endforeach()

    # Copied only when changed, so a configure step that changes nothing rebuilds nothing.
    set(modules)
    foreach(rel IN LISTS mended_files)
        configure_file("${staging}/${rel}" "${mended_root}/${rel}" COPYONLY)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_root}/${rel}")
        string(REGEX REPLACE "^modules/([^/]+)/.*$" "\\1" module "${rel}")
        list(APPEND modules ${module})
        list(APPEND files_of_${module} "${rel}")
    endforeach()
    list(REMOVE_DUPLICATES modules)
    foreach(module IN LISTS modules)
        orvane_compile_mended_module("${juce_root}" "${mended_root}" ${module} "${files_of_${module}}")
    endforeach()
endfunction()

orvane_patch_juce()
