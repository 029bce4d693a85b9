# Makes JUCE 8 available with add_subdirectory. In order of preference:
#   1. a tree the user names: -DORVANE_JUCE_DIR=... or the environment variable ORVANE_JUCE_DIR;
#   2. Debian's source package, fetched once by scripts/fetch-juce.sh into the user's cache;
#   3. the official repository at tag 8.0.6 through FetchContent, where there is no apt.

set(ORVANE_JUCE_DIR "$ENV{ORVANE_JUCE_DIR}" CACHE PATH "An unpacked JUCE 8 source tree to build with")

if(NOT ORVANE_JUCE_DIR)
    find_program(ORVANE_APT_GET apt-get)
    if(ORVANE_APT_GET)
        execute_process(
            COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-juce.sh"
            OUTPUT_VARIABLE fetched_tree
            OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE fetch_result)
        if(fetch_result EQUAL 0 AND EXISTS "${fetched_tree}/CMakeLists.txt")
            set(ORVANE_JUCE_DIR "${fetched_tree}" CACHE PATH "An unpacked JUCE 8 source tree to build with" FORCE)
        else()
            message(WARNING "Could not fetch Debian's JUCE source package; falling back to the official repository")
        endif()
    endif()
endif()

if(ORVANE_JUCE_DIR)
    if(NOT EXISTS "${ORVANE_JUCE_DIR}/modules/juce_audio_processors")
        message(FATAL_ERROR "ORVANE_JUCE_DIR=${ORVANE_JUCE_DIR} does not look like a JUCE source tree")
    endif()
    message(STATUS "JUCE from ${ORVANE_JUCE_DIR}")
    add_subdirectory("${ORVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    include(FetchContent)
    FetchContent_Declare(juce
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG 8.0.6
        GIT_SHALLOW TRUE)
    FetchContent_MakeAvailable(juce)
endif()
