# Debian's JUCE 7.0.5, registered module by module instead of through its JUCEConfig.cmake.
#
# juce_audio_processors, juce_audio_plugin_client and juce_graphics come from a copy with the
# project's patches applied (7.0.5's VST3 wrapper copies a bus's channel map, and with it a
# vector, on every process call: an allocation on the audio thread; it silences a bus whose
# channel count the host gives from before the arrangement changed, as Ardour does on a mono
# track, or that holds a null channel, as Qtractor's does on a track switched to mono, where
# using the channels both sides have passes the audio; it overruns its scratch buffers on a
# block longer than the host's announced maximum, which it now takes in pieces; its GIF
# decoder reads two bytes before its buffer when it starts, which X11's dragging-hand cursor
# does whenever a component asks for that cursor). The wrapper reaches the patched header through the
# modules' include root, so the copy sits in one folder of the build tree beside links to
# Debian's other modules, and every module is registered from there.
set(ZERNO_JUCE_VERSION 7.0.5)

find_path(ZERNO_JUCE_CMAKE_DIR JUCEModuleSupport.cmake
    PATH_SUFFIXES "lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${ZERNO_JUCE_VERSION}"
                  "lib/cmake/JUCE-${ZERNO_JUCE_VERSION}"
    REQUIRED)
find_path(ZERNO_JUCE_SYSTEM_MODULES juce_core/juce_core.h PATHS /usr/share/juce/modules REQUIRED)
find_program(ZERNO_JUCEAIDE juceaide PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/juce" REQUIRED)
find_program(ZERNO_PATCH_PROGRAM patch REQUIRED)

set(PACKAGE_FIND_VERSION ${ZERNO_JUCE_VERSION})
include("${ZERNO_JUCE_CMAKE_DIR}/JUCEConfigVersion.cmake")
if(NOT PACKAGE_VERSION VERSION_EQUAL ZERNO_JUCE_VERSION)
    message(FATAL_ERROR "JUCE ${ZERNO_JUCE_VERSION} is needed (the module patches are made for it); found ${PACKAGE_VERSION}")
endif()

set(zerno_patched_juce_modules juce_audio_processors juce_audio_plugin_client juce_graphics)
file(GLOB zerno_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/patches/juce-*.patch")
list(SORT zerno_juce_patches)
file(GLOB zerno_juce_module_paths LIST_DIRECTORIES true "${ZERNO_JUCE_SYSTEM_MODULES}/juce_*")

set(zerno_juce_modules_root "${CMAKE_BINARY_DIR}/juce-modules")
set(zerno_juce_stamp_text "${ZERNO_JUCE_SYSTEM_MODULES} ${PACKAGE_VERSION}")
foreach(patch IN LISTS zerno_juce_patches)
    file(SHA256 "${patch}" hash)
    string(APPEND zerno_juce_stamp_text " ${hash}")
endforeach()

set(zerno_juce_stamp "${zerno_juce_modules_root}/.zerno-patched")
set(zerno_juce_old_stamp_text "")
if(EXISTS "${zerno_juce_stamp}")
    file(READ "${zerno_juce_stamp}" zerno_juce_old_stamp_text)
endif()

if(NOT zerno_juce_old_stamp_text STREQUAL zerno_juce_stamp_text)
    message(STATUS "Copying and patching JUCE's plug-in modules into ${zerno_juce_modules_root}")
    file(REMOVE_RECURSE "${zerno_juce_modules_root}")
    file(MAKE_DIRECTORY "${zerno_juce_modules_root}")

    foreach(path IN LISTS zerno_juce_module_paths)
        get_filename_component(name "${path}" NAME)
        if(name IN_LIST zerno_patched_juce_modules)
            file(COPY "${path}" DESTINATION "${zerno_juce_modules_root}")
        else()
            file(CREATE_LINK "${path}" "${zerno_juce_modules_root}/${name}" SYMBOLIC)
        endif()
    endforeach()

    foreach(patch IN LISTS zerno_juce_patches)
        execute_process(
            COMMAND "${ZERNO_PATCH_PROGRAM}" -p1 --forward --batch --quiet -i "${patch}"
            WORKING_DIRECTORY "${zerno_juce_modules_root}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${zerno_juce_modules_root}")
            message(FATAL_ERROR "JUCE patch ${patch} does not apply to ${ZERNO_JUCE_SYSTEM_MODULES}")
        endif()
    endforeach()

    file(WRITE "${zerno_juce_stamp}" "${zerno_juce_stamp_text}")
endif()

# What Debian's JUCEConfig.cmake sets up, with the modules folder replaced.
include("${ZERNO_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${ZERNO_JUCEAIDE}")
endif()
set(JUCE_MODULES_DIR "${zerno_juce_modules_root}" CACHE INTERNAL "The path to JUCE modules")
include("${ZERNO_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${ZERNO_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(path IN LISTS zerno_juce_module_paths)
    get_filename_component(name "${path}" NAME)
    juce_add_module("${zerno_juce_modules_root}/${name}" ALIAS_NAMESPACE juce)
endforeach()
set(JUCE_FOUND TRUE)
set(JUCE_VERSION ${PACKAGE_VERSION})

# JUCE's recommended optimisation flags, except in Debug trees: JUCE's "-g -O0" would come after
# and override the sanitizer trees' own CMAKE_CXX_FLAGS_DEBUG (line tables and -O1).
add_library(zerno_config_flags INTERFACE)
target_link_libraries(zerno_config_flags INTERFACE $<$<NOT:$<CONFIG:Debug>>:juce::juce_recommended_config_flags>)

# The framework with VST3 hosting compiled in, for the project's own small hosts (the tests'
# host and the tools' hosting library; the plug-in's library never hosts): its modules are
# compiled once per tree, and the hosts link them through zerno_juce_hosting.
add_library(zerno_juce_hosting_modules STATIC EXCLUDE_FROM_ALL)
target_link_libraries(zerno_juce_hosting_modules
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        PkgConfig::ZERNO_AUDIO_CODECS
        PkgConfig::ZERNO_IMAGE_CODECS
        zerno_config_flags)
target_compile_definitions(zerno_juce_hosting_modules PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
add_library(zerno_juce_hosting INTERFACE)
target_link_libraries(zerno_juce_hosting INTERFACE zerno_juce_hosting_modules)
target_include_directories(zerno_juce_hosting INTERFACE $<TARGET_PROPERTY:zerno_juce_hosting_modules,INCLUDE_DIRECTORIES>)
target_compile_definitions(zerno_juce_hosting INTERFACE $<TARGET_PROPERTY:zerno_juce_hosting_modules,COMPILE_DEFINITIONS>)
