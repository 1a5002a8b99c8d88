find_package(PkgConfig REQUIRED)

# Debian's JUCE links the system's FLAC and Ogg Vorbis instead of carrying its own.
pkg_check_modules(ZERNO_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(ZERNO_IMAGE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg)
pkg_check_modules(ZERNO_RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(ZERNO_SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(ZERNO_FFTW REQUIRED IMPORTED_TARGET fftw3 fftw3f)
# The transcription tool's input, and nothing else's: the plug-in does not link it.
pkg_check_modules(ZERNO_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)

# The ONNX Runtime library is unpacked by tools/setup.sh; it is loaded at run time,
# never linked, and travels beside every binary that analyses.
set(ZERNO_ONNXRUNTIME_LIBRARY
    "${CMAKE_SOURCE_DIR}/third_party/onnxruntime/package/bin/napi-v6/linux/x64/libonnxruntime.so.1"
    CACHE FILEPATH "The ONNX Runtime shared library shipped beside the plug-in")
set(ZERNO_ONNXRUNTIME_NAME "libonnxruntime_vorl.so")
if(NOT EXISTS "${ZERNO_ONNXRUNTIME_LIBRARY}")
    message(WARNING "ONNX Runtime not found at ${ZERNO_ONNXRUNTIME_LIBRARY}: run tools/setup.sh")
endif()

# Copies the runtime library beside a target's binary after each build.
function(zerno_copy_onnxruntime target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${ZERNO_ONNXRUNTIME_LIBRARY}"
                "$<TARGET_FILE_DIR:${target}>/${ZERNO_ONNXRUNTIME_NAME}"
        VERBATIM)
endfunction()

if(ZERNO_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
find_package(benchmark QUIET)
# Debian's python3 holds the packages the build scripts use; another python3 may come first on the PATH.
set(ZERNO_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with Debian's numpy and onnx")

# Makes the small ONNX models that tests and benchmarks run in place of the trained ones
# (generated at build time, never committed) into folder, behind a target of that name.
function(zerno_make_test_models target folder)
    set(script "${CMAKE_SOURCE_DIR}/tests/models/make_test_models.py")
    set(models ramp_model.onnx rows_87.onnx batch_2.onnx rank_2.onnx slow_model.onnx)
    list(TRANSFORM models PREPEND "${folder}/")
    add_custom_command(OUTPUT ${models}
        COMMAND "${ZERNO_PYTHON}" "${script}" "${folder}"
        DEPENDS "${script}"
        COMMENT "Generating the test models"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${models})
endfunction()
