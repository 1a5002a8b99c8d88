# Debian's mold links the large test and tool programs in a fraction of ld's time,
# release's link-time optimisation included (through the compiler's plug-in).
find_program(ZERNO_MOLD mold)
if(ZERNO_MOLD)
    add_link_options(-fuse-ld=mold)
else()
    message(STATUS "mold not found (tools/setup.sh installs it): linking with the default linker")
endif()
