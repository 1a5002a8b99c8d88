# Every compile and link goes through keep-compiler-messages.sh, which keeps what it printed
# in <build>/compiler-messages until that output is built again: the test command's warning
# guard then finds an object's warnings also when a later build does not compile it again.
# Compiles go through ccache when it is installed. Included before project().
find_program(CCACHE_PROGRAM ccache)
set(zerno_keep_messages "${CMAKE_CURRENT_LIST_DIR}/keep-compiler-messages.sh" "${CMAKE_BINARY_DIR}/compiler-messages")
set(zerno_compile_launcher ${zerno_keep_messages})

if(CCACHE_PROGRAM)
    # JUCE's core stamps its compile date into one file; the cache may reuse it.
    list(APPEND zerno_compile_launcher "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=time_macros" "${CCACHE_PROGRAM}")
endif()

foreach(language C CXX)
    set(CMAKE_${language}_COMPILER_LAUNCHER ${zerno_compile_launcher})
    set(CMAKE_${language}_LINKER_LAUNCHER ${zerno_keep_messages})
endforeach()
