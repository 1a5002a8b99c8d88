# zerno_compile_in_batches(target): the target's sources compile eight to a file, as the
# library's do: most of each file's compile is parsing the framework's headers again.
# A source whose file-local names clash with another's opts out with SKIP_UNITY_BUILD_INCLUSION.
function(zerno_compile_in_batches name)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A test's or benchmark's fixture in a file-local namespace is expected; batched, every
    # file but the first reads to GCC as an included one and it warns.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
endfunction()
