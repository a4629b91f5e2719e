# Fuzzers, the benchmark program and the DOS test application, with their
# CTest registrations.  Included from the top-level CMakeLists.txt.

# ---------------------------------------------------------------- fuzzers
# The fuzz entry points also run inside the g++ test build, replaying the
# seeds and saved findings (tests/test_fuzz_regressions.cpp).
if(TARGET test_fuzz_regressions)
  target_sources(test_fuzz_regressions PRIVATE
    tests/fuzz/common.cpp tests/fuzz/fuzz_document.cpp tests/fuzz/fuzz_screen.cpp
    tests/fuzz/fuzz_keys.cpp tests/fuzz/fuzz_resident.cpp tests/fuzz/fuzz_capture.cpp tests/fuzz/fuzz_helpcheck.cpp
    tests/fuzz/fuzz_mkscreen.cpp tests/fuzz/mkscreen_entry.cpp tests/fuzz/fuzz_termkeys.cpp
    tools/helpcheck/check.cpp tools/helpcheck/hostpath.cpp tools/term/keys.cpp)
  target_link_libraries(test_fuzz_regressions pophelp_tools_common)
  if(TARGET mkhelp_lib)
    target_sources(test_fuzz_regressions PRIVATE tests/fuzz/fuzz_mkhelp.cpp)
    target_link_libraries(test_fuzz_regressions mkhelp_lib)
    target_compile_definitions(test_fuzz_regressions PRIVATE POPHELP_FUZZ_MKHELP)
  endif()
endif()
# POPCFG's entry has DOS file calls of its own: a test program apart.
add_executable(test_fuzz_popcfg tests/fuzz/replay_popcfg.cpp tests/fuzz/fuzz_popcfg.cpp
               tests/fuzz/popcfg_entry.cpp tools/popcfg/popcfg.cpp tools/popcfg/output.cpp
               tools/popcfg/links.cpp tools/popcfg/record.cpp)
target_include_directories(test_fuzz_popcfg PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(test_fuzz_popcfg PRIVATE ${HOST_FLAGS})
target_link_options(test_fuzz_popcfg PRIVATE -fsanitize=address,undefined)
target_link_libraries(test_fuzz_popcfg GTest::gtest GTest::gtest_main)
add_test(NAME test_fuzz_popcfg COMMAND test_fuzz_popcfg)
set_tests_properties(test_fuzz_popcfg PROPERTIES ENVIRONMENT "POPHELP_SOURCE=${CMAKE_SOURCE_DIR}")

# The short runs.  fuzz_build compiles the targets with clang (skipped when
# clang++ is missing); then fuzz_document, fuzz_screen, fuzz_keys and
# fuzz_resident run about 20 s each, side by side with the other tests, and fuzz_tools the
# six others one after another, 3 s each (one core, about 25 s).
set(FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(FUZZ_ENV "")
if(POPHELP_ALLOW_MISSING)
  set(FUZZ_ENV "POPHELP_ALLOW_MISSING=1")
endif()
add_test(NAME fuzz_build COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/build.sh ${FUZZ_DIR})
set_tests_properties(fuzz_build PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
  ENVIRONMENT "${FUZZ_ENV}" FIXTURES_SETUP fuzz_targets)
foreach(t document screen keys resident)
  add_test(NAME fuzz_${t} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh 20 ${FUZZ_DIR} ${t})
  set_tests_properties(fuzz_${t} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    FIXTURES_REQUIRED fuzz_targets)
endforeach()
add_test(NAME fuzz_tools COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh 3 ${FUZZ_DIR}
         capture popcfg helpcheck mkscreen termkeys mkhelp)
set_tests_properties(fuzz_tools PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
  FIXTURES_REQUIRED fuzz_targets)

# The long run (make fuzz): FUZZ_SECONDS per target, 300 unless given.
add_custom_target(fuzz
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh "" ${FUZZ_DIR}
  USES_TERMINAL VERBATIM)

# ---------------------------------------------------------------- benchmark
# The load-and-draw measurement under callgrind, built without sanitizers.
file(GLOB BENCH_SIM_SOURCES CONFIGURE_DEPENDS platform/sim/*.cpp)
add_executable(bench_host EXCLUDE_FROM_ALL tools/bench/bench.cpp ${PART_SOURCES} ${BENCH_SIM_SOURCES})
target_include_directories(bench_host PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(bench_host PRIVATE -O2 -g -Wall -Wno-unused-parameter)
if(POPHELP_ALLOW_MISSING)
  target_compile_options(bench_host PRIVATE -fno-pie)
  target_link_options(bench_host PRIVATE -no-pie -Wl,--unresolved-symbols=ignore-all)
endif()

# ---------------------------------------------------------------- DOS test application
if(COMMAND dos_program)
  dos_objects(dos_testapp_obj tests/app/testapp.cpp)
  dos_program(dos_testapp TESTAPP.COM LIBS dos_platform dos_testapp_obj)
  # The memory walker of make bench: the resident size from the MCB chain.
  dos_objects(dos_memwalk_obj tools/bench/memwalk.cpp)
  dos_program(dos_memwalk MEMWALK.COM LIBS dos_platform dos_memwalk_obj)
  if(DOSBOX AND Python3_FOUND)
    add_test(NAME dosbox_testapp COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/app/test_testapp.py)
    set_tests_properties(dosbox_testapp PROPERTIES ENVIRONMENT "${DOS_TEST_ENV}" TIMEOUT 300
      PROCESSORS ${DOSBOX_PROCESSORS})
  endif()
endif()

# ---------------------------------------------------------------- processor check
# The start-up code on 8086, 80286 and 80386 models in a CPU emulator (Debian's
# python3-unicorn, for the system's own Python).
if(COMMAND dos_program)
  find_program(SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(SYSTEM_PYTHON3)
    add_test(NAME cpu_check COMMAND ${SYSTEM_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/cpu/test_cpu_check.py)
    set_tests_properties(cpu_check PROPERTIES ENVIRONMENT "POPHELP_DOS=${DOS_DIR}" TIMEOUT 60)
    # The tick count read across a timer interrupt, on the program's own code.
    add_test(NAME cpu_bios_ticks COMMAND ${SYSTEM_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/cpu/test_bios_ticks.py)
    set_tests_properties(cpu_bios_ticks PROPERTIES ENVIRONMENT "POPHELP_DOS=${DOS_DIR}" TIMEOUT 60)
    # The beep's port writes and the delay counted between them, on the program's own code.
    add_test(NAME cpu_beep COMMAND ${SYSTEM_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/cpu/test_beep.py)
    set_tests_properties(cpu_beep PROPERTIES ENVIRONMENT "POPHELP_DOS=${DOS_DIR}" TIMEOUT 60)
  endif()
endif()

# README's sizes table is what the tree measures now.
add_test(NAME readme_sizes COMMAND sh ${CMAKE_SOURCE_DIR}/tools/readme_check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(readme_sizes PROPERTIES TIMEOUT 600)
