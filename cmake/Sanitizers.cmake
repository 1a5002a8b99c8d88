# One build tree per sanitizer: the flags apply to every target of the tree,
# JUCE's modules included, so instrumented and plain code never mix.
if(ZERNO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ZERNO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ZERNO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZERNO_SANITIZE must be empty, address or thread")
endif()
