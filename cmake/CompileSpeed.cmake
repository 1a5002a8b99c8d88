# Compiling less: the framework's headers are parsed once per target (precompiled) instead of
# once per file.

set(ZERNO_FRAMEWORK_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <algorithm> <atomic> <cmath> <functional> <map> <memory> <optional> <string> <thread> <vector>)

# zerno_precompile_framework(target [header...]): the framework's headers and the given ones
# precompiled for the target's own files.
function(zerno_precompile_framework target)
    target_precompile_headers(${target} PRIVATE ${ZERNO_FRAMEWORK_HEADERS} ${ARGN})
endfunction()

# JUCE's module files must come before any other header, so a target that compiles them
# (by linking the modules) compiles them without the precompiled header.
function(zerno_compile_modules_apart)
    foreach(module IN LISTS ARGN)
        get_target_property(module_sources ${module} INTERFACE_SOURCES)
        set_source_files_properties(${module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()
