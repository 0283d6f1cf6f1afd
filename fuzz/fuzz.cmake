# Included right after project() when the fuzz build is configured (see `make fuzz`): every
# library is built with the fuzzer's coverage and the sanitizers, and the fuzz targets are
# added once the whole tree is read.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
set(ASHGROVE_MIMALLOC OFF)  # the sanitizers bring their own allocator
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/targets.cmake]])")
