# zr_add_module(TARGET FILE_NAME SOURCES...): a host module, FILE_NAME.p, that exports
# _mod_descrip and nothing else.
function(zr_add_module target file_name)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".p" OUTPUT_NAME ${file_name})
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${PROJECT_SOURCE_DIR}/cmake/module.map")
endfunction()

# zr_add_fuzz_target(NAME SOURCES...): a libFuzzer target fuzz_NAME (ZR_FUZZ builds only);
# CI runs it for a bounded time with the seeds in fuzz/NAME/seeds.
function(zr_add_fuzz_target name)
  add_executable(fuzz_${name} ${ARGN})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
