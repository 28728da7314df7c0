# Strict warnings for the project's own targets (not for third-party code).
add_library(diner_warnings INTERFACE)
target_compile_options(diner_warnings INTERFACE -Wall -Wextra -pedantic -Wnon-virtual-dtor
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(DINER_WERROR)
  target_compile_options(diner_warnings INTERFACE -Werror)
endif()

add_library(diner_sanitize INTERFACE)
if(DINER_SANITIZE)
  target_compile_options(diner_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(diner_sanitize INTERFACE -fsanitize=address,undefined)
endif()
if(DINER_FUZZ)
  # Address only: clang 14 fails to assemble coroutines built with both the fuzzer's
  # coverage and UBSan ("Cannot represent a difference across sections").
  target_compile_options(diner_sanitize INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(diner_sanitize INTERFACE -fsanitize=address)
endif()

# Applies the project's flags to one of its own targets.
function(diner_target target)
  target_link_libraries(${target} PRIVATE diner_warnings)
  target_link_libraries(${target} PUBLIC diner_sanitize)
endfunction()
