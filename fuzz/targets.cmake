# libFuzzer targets: one program per fuzz/*_fuzz.cpp, linked with the libraries it exercises.
file(GLOB fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src IN LISTS fuzz_targets)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  ashgrove_link(${name} script)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
