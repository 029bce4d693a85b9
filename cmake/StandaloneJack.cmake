# The standalone app joins JACK servers (and PipeWire sessions through their JACK interface) besides
# playing through ALSA. The framework loads libjack at run time, so nothing links against it and the
# app still starts where JACK is missing; building needs only the headers. The switch is set on the
# framework's audio device module alone: the rest of the code compiles exactly as before.

option(ORVANE_JACK "Let the standalone app join a JACK server" ON)

if(ORVANE_JACK AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(ORVANE_JACK_INCLUDE_DIR jack/jack.h)
    if(NOT ORVANE_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "JACK's headers are missing: install libjack-jackd2-dev, or configure with -DORVANE_JACK=OFF")
    endif()
    get_target_property(orvane_device_sources juce_audio_devices INTERFACE_SOURCES)
    list(FILTER orvane_device_sources INCLUDE REGEX "/juce_audio_devices\\.cpp$")
    if(NOT orvane_device_sources)
        message(FATAL_ERROR "the framework's audio device module moved: review cmake/StandaloneJack.cmake")
    endif()
    set_property(SOURCE ${orvane_device_sources} APPEND PROPERTY COMPILE_DEFINITIONS JUCE_JACK=1)
    set_property(SOURCE ${orvane_device_sources} APPEND PROPERTY INCLUDE_DIRECTORIES "${ORVANE_JACK_INCLUDE_DIR}")
endif()
