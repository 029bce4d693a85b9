# The LV2 bundle: our own entry points around the processor (processor/lv2), one binary with a stereo
# and a mono plug-in and the card as an X11 UI. Its Turtle is written at build time by a small program
# that reads the processor's own parameter list, so ports and parameters cannot drift apart.

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_LV2_HEADERS REQUIRED IMPORTED_TARGET lv2)

set(orvane_lv2_bundle "${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>/LV2/Orvane.lv2")
set(orvane_lv2_binary "Orvane.so")

add_library(Orvane_LV2 MODULE
    processor/lv2/Lv2Entry.cpp
    processor/lv2/Lv2Plugin.cpp
    processor/lv2/Lv2Ui.cpp)
target_link_libraries(Orvane_LV2 PRIVATE orvane_product PkgConfig::ORVANE_LV2_HEADERS)
set_target_properties(Orvane_LV2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME Orvane
    LIBRARY_OUTPUT_DIRECTORY "${orvane_lv2_bundle}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # Where the tests and scripts find the bundle, as for the framework's formats.
    JUCE_PLUGIN_ARTEFACT_FILE "${CMAKE_BINARY_DIR}/Orvane_artefacts/${CMAKE_BUILD_TYPE}/LV2/Orvane.lv2")
# Only the two LV2 entry points leave the binary: the framework inside stays private to it, whatever
# else the host has loaded.
target_link_options(Orvane_LV2 PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
orvane_allow_sanitizer_runtime_from_host(Orvane_LV2)

add_executable(orvane-lv2-turtle tools/lv2-turtle/main.cpp processor/lv2/Lv2Turtle.cpp)
target_link_libraries(orvane-lv2-turtle PRIVATE orvane_product)

add_custom_command(
    OUTPUT "${orvane_lv2_bundle}/manifest.ttl" "${orvane_lv2_bundle}/orvane.ttl"
    COMMAND orvane-lv2-turtle "${orvane_lv2_bundle}" "${orvane_lv2_binary}"
    DEPENDS orvane-lv2-turtle
    COMMENT "Writing the LV2 bundle's Turtle"
    VERBATIM)
add_custom_target(Orvane_LV2_Turtle DEPENDS "${orvane_lv2_bundle}/manifest.ttl" "${orvane_lv2_bundle}/orvane.ttl")
add_dependencies(Orvane_LV2 Orvane_LV2_Turtle)
