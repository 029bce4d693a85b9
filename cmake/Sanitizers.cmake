# Sanitized builds: -DORVANE_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer, any
# undefined behaviour stops the program) or -DORVANE_SANITIZE=thread (ThreadSanitizer). Clang only. The
# flags go on every target, the framework included, so that faults inside it are seen as well. The
# tests then count allocations and locks through the sanitizer's own hooks (tests/support).

set(ORVANE_SANITIZE "" CACHE STRING "Build with sanitizers: address (plus undefined behaviour) or thread")
set_property(CACHE ORVANE_SANITIZE PROPERTY STRINGS "" address thread)

if(ORVANE_SANITIZE STREQUAL "address")
    set(orvane_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(ORVANE_SANITIZE STREQUAL "thread")
    set(orvane_sanitizer_flags -fsanitize=thread)
elseif(ORVANE_SANITIZE)
    message(FATAL_ERROR "ORVANE_SANITIZE must be empty, address or thread, not ${ORVANE_SANITIZE}")
endif()

if(ORVANE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVANE_SANITIZE needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    add_compile_options(${orvane_sanitizer_flags} -fno-omit-frame-pointer)
    add_link_options(${orvane_sanitizer_flags})
    add_compile_definitions(ORVANE_SANITIZED)
endif()

# The state fuzzer (tests/fuzz) needs clang's libFuzzer. Everything then carries its coverage
# instrumentation, so that it also explores the framework's parsers behind setStateInformation.
option(ORVANE_FUZZ "Build the libFuzzer state fuzzer (clang only)" OFF)
if(ORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVANE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The plug-in modules leave the sanitizer's runtime to the program that loads them (a host, the test or
# the framework's metadata helper), so their link must accept its symbols as undefined.
function(orvane_allow_sanitizer_runtime_from_host)
    if(NOT ORVANE_SANITIZE)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            get_target_property(options ${target} LINK_OPTIONS)
            if(options)
                list(REMOVE_ITEM options "-Wl,--no-undefined")
                set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
            endif()
        endif()
    endforeach()
endfunction()
