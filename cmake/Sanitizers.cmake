# One build tree per sanitizer: the flags apply to every target of the tree,
# JUCE's modules included, so instrumented and plain code never mix.
if(ZERNO_SANITIZE STREQUAL "address")
    # GCC's "undefined" leaves out float-to-integer overflow, the fault of pixels and
    # sample positions made from odd host times.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
    # Programs at a fixed address: the undefined-behaviour checks' data holds millions of
    # pointers, which a position-independent program relocates (and so writes) at every start.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(ZERNO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(ZERNO_SANITIZE STREQUAL "fuzzer")
    # clang only: libFuzzer's coverage with ASan and UBSan; the fuzz targets add its main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT ZERNO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZERNO_SANITIZE must be empty, address, thread or fuzzer")
endif()
