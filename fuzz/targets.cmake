# libFuzzer targets: one program per fuzz/*_fuzz.cpp, linked with every library (the world
# list, address and inventory targets reach game code). Their stored inputs are
# fuzz/corpus/<target>/ (seeds) and fuzz/crashes/<target>/ (past crashes); `make test`
# replays both through tests/fuzz.
file(GLOB fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src IN LISTS fuzz_targets)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  ashgrove_link_all(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
