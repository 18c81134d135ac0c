# Project-wide warning and sanitizer flags, applied per target so third-party code is untouched.
function(torvan_target_defaults target)
  # The code is written against GCC's warnings; clang (the fuzz build) gets the same set, less
  # a check GCC does not have.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                           $<$<CXX_COMPILER_ID:Clang>:-Wno-unused-private-field>)
  if(TORVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TORVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
