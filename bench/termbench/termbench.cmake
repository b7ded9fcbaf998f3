# The terminal benchmark: the calculator, a raw echo program and two peer
# programs in the pseudo-terminal harness of the end-to-end tests. Included
# from bench/CMakeLists.txt, so both programs land in bench/ of the build.
add_executable(rawecho rawecho.cpp)

if(TARGET ptyharness)
  set(TERMBENCH_HARNESS ptyharness)
else()
  # Without the tests the harness is built here.
  pkg_check_modules(TERMBENCH_VTERM QUIET IMPORTED_TARGET vterm)
  if(NOT TERMBENCH_VTERM_FOUND)
    message(STATUS "libvterm not found: bench/termbench is not built")
    return()  # to bench/CMakeLists.txt
  endif()
  add_library(termbench_harness STATIC ${PROJECT_SOURCE_DIR}/tests/e2e/harness.cpp)
  target_include_directories(termbench_harness PUBLIC ${PROJECT_SOURCE_DIR}/tests/e2e)
  target_link_libraries(termbench_harness PUBLIC PkgConfig::TERMBENCH_VTERM util)
  set(TERMBENCH_HARNESS termbench_harness)
endif()

find_package(Threads REQUIRED)
add_executable(termbench termbench.cpp termbench_screen.cpp termbench_proc.cpp)
target_link_libraries(termbench PRIVATE ${TERMBENCH_HARNESS} Threads::Threads)
target_compile_definitions(termbench PRIVATE
  TERMBENCH_QUINTARO="$<TARGET_FILE:quintaro>"
  TERMBENCH_RAWECHO="$<TARGET_FILE:rawecho>"
  TERMBENCH_FORMS="${PROJECT_SOURCE_DIR}/forms")
add_dependencies(termbench quintaro rawecho)

# CPU per key through the binary as the form grows.
add_executable(formkeys formkeys.cpp termbench_proc.cpp)
target_link_libraries(formkeys PRIVATE ${TERMBENCH_HARNESS})
target_compile_definitions(formkeys PRIVATE FORMKEYS_QUINTARO="$<TARGET_FILE:quintaro>")
add_dependencies(formkeys quintaro)

# The bytes two builds send for the same random keys, compared.
add_executable(samebytes samebytes.cpp)
target_link_libraries(samebytes PRIVATE ${TERMBENCH_HARNESS})
target_include_directories(samebytes PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
# Its random keys come from the fault tests' kit, which names these.
target_compile_definitions(samebytes PRIVATE QUINTARO_BINARY="$<TARGET_FILE:quintaro>"
                           QUINTARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Only that it runs: a benchmark has no thresholds to fail on.
if(BUILD_TESTING)
  add_test(NAME termbench_smoke
    COMMAND termbench --reps 1 --startups 1 --idle 0.2 --only quintaro,rawecho)
  set_tests_properties(termbench_smoke PROPERTIES
    TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  add_test(NAME formkeys_smoke COMMAND formkeys --pairs 2 --rounds 1 --sizes 3,400)
  set_tests_properties(formkeys_smoke PROPERTIES
    TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
