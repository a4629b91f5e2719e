# DOS build: the subsystems and platform/dos/ compiled for 16-bit real mode
# and linked into build/dos/POPHELP.COM, plus the DOSBox tests.
set(DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(DOS_LD_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
# Smallest code: arguments in EAX, EDX, ECX and popped by the callee, small
# structures returned in registers, no stack or data alignment beyond the
# ABI's, and the whole program optimised at once at link time.  The entry
# points in platform/dos/isr.S call into C++ with the same convention.
# Registers saved once at a function's entry rather than again on each path
# that needs them (shrink-wrapping), no function split into an inlined head
# and an out-of-line rest, and no small function inlined unless it is
# declared inline or called once: each of the three costs more bytes than it
# saves here (and the calls kept cost no more instructions in a document's
# load or a Find).
set(DOS_TUNE -Oz -mregparm=3 -mrtd -freg-struct-return -mpreferred-stack-boundary=2
    -malign-data=abi -flto -fno-shrink-wrap -fno-partial-inlining -fno-inline-small-functions)
set(DOS_FLAGS -m16 -march=i386 ${DOS_TUNE} -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -nostdlib
    -fomit-frame-pointer -ffunction-sections -fdata-sections -Wall)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(DOS_NM NAMES nm REQUIRED)

# Compiled for the DOS target, whatever the host build's configuration adds.
function(dos_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_FLAGS}>
    $<$<COMPILE_LANGUAGE:ASM>:-m16 -march=i386>)
  set_target_properties(${name} PROPERTIES CXX_STANDARD 17 POSITION_INDEPENDENT_CODE OFF)
endfunction()

file(GLOB DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS
     platform/dos/*.cpp platform/dos/*.S)
dos_objects(dos_platform ${DOS_PLATFORM_SOURCES})
dos_objects(dos_parts ${PART_SOURCES})

# While subsystems are still missing, POPHELP_ALLOW_MISSING links the .COM
# anyway: a call to a missing function jumps to nowhere.
set(DOS_LD_EXTRA "")
if(POPHELP_ALLOW_MISSING)
  set(DOS_LD_EXTRA -Wl,--unresolved-symbols=ignore-all)
endif()

# Links objects into dos/<com> and reports its sizes in dos/<sizes>.
function(dos_program target com)
  cmake_parse_arguments(P "" "SIZES" "LIBS;LDFLAGS" ${ARGN})
  set(objects "")
  foreach(lib ${P_LIBS})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(elf ${DOS_DIR}/${com}.elf)
  set(out ${DOS_DIR}/${com})
  set(report_cmd "")
  if(P_SIZES)
    set(report_cmd COMMAND ${CMAKE_COMMAND} -DELF=${elf} -DCOM=${out} -DNM=${DOS_NM}
        -DREPORT=${DOS_DIR}/${P_SIZES}
        -P ${CMAKE_SOURCE_DIR}/cmake/dos_sizes.cmake)
  endif()
  # Linked through the compiler driver: the link-time optimisation runs there.
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_DIR}
    COMMAND ${CMAKE_CXX_COMPILER} ${DOS_FLAGS} -static -no-pie -Wl,--build-id=none
            -Wl,--no-check-sections -Wl,--gc-sections -T ${DOS_LD_SCRIPT}
            -Wl,-Map=${elf}.map ${P_LDFLAGS} -o ${elf} ${objects}
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${out}
    ${report_cmd}
    DEPENDS ${objects} ${P_LIBS} ${DOS_LD_SCRIPT} ${CMAKE_SOURCE_DIR}/cmake/dos_sizes.cmake
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

dos_program(pophelp_com POPHELP.COM SIZES sizes.txt LDFLAGS ${DOS_LD_EXTRA}
  LIBS dos_platform dos_parts)

# ---------------------------------------------------------------- DOSBox tests
# Small DOS programs of our own, each on the same start-up code and platform.
file(GLOB DOS_TEST_PROGRAMS CONFIGURE_DEPENDS tests/dosbox/*.cpp)
foreach(src ${DOS_TEST_PROGRAMS})
  get_filename_component(name ${src} NAME_WE)
  string(TOUPPER ${name} upper)
  dos_objects(dos_${name}_obj ${src})
  dos_program(dos_${name} ${upper}.COM
    LIBS dos_platform dos_${name}_obj)
endforeach()

find_program(DOSBOX dosbox)
# What one DOSBox test takes of the machine: DOSBox emulates at full speed
# (cycles=max) on one core, its X server and the harness's screenshot reading
# add a few per cent (measured: 95 s of processor time over 91 s of two
# tests).  So CTest's -j, the number of cores by default, is the number of
# DOSBox instances a run keeps going at once.
set(DOSBOX_PROCESSORS 1)
find_package(Python3 COMPONENTS Interpreter)
set(DOS_TEST_ENV "POPHELP_SOURCE=${CMAKE_SOURCE_DIR};POPHELP_BUILD=${CMAKE_BINARY_DIR};POPHELP_DOS=${DOS_DIR}")

# tests/DIR/test_NAME.py becomes the CTest test DIR_NAME, with the paths of
# the source, the build and its DOS programs in its environment.  With KINDS
# it becomes one test KIND_NAME for each kind instead, with POPHELP_DOS_KIND
# set to it: one script, run on each DOS.
function(dos_python_tests dir)
  cmake_parse_arguments(T "" "" "KINDS;PROPERTIES" ${ARGN})
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/test_*.py)
  foreach(script ${scripts})
    get_filename_component(base ${script} NAME_WE)
    if(T_KINDS)
      set(kinds ${T_KINDS})
    else()
      set(kinds ${dir})
    endif()
    foreach(kind ${kinds})
      string(REGEX REPLACE "^test_" "${kind}_" name ${base})
      set(env ${DOS_TEST_ENV})
      if(T_KINDS)
        list(APPEND env POPHELP_DOS_KIND=${kind})
      endif()
      add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${script})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${T_PROPERTIES})
    endforeach()
  endforeach()
endfunction()

# The DOSBox tests.  The timeout is only a backstop: each DOSBox session has
# a time limit of its own that fits its test, and a test that hits it fails
# naming that limit.
if(DOSBOX AND Python3_FOUND)
  dos_python_tests(dosbox PROPERTIES TIMEOUT 900 PROCESSORS ${DOSBOX_PROCESSORS})
  # The scenario on a help set made by mkhelp is skipped without mkhelp.
  set_tests_properties(dosbox_scen_mkhelp PROPERTIES SKIP_RETURN_CODE 77)
endif()

# ------------------------------------------------------------ real-DOS tests
# Each script in tests/freedos/ runs twice, as freedos_NAME on FreeDOS and as
# msdos_NAME on MS-DOS 4.00, both under QEMU.  Without the DOS's boot floppy
# (../shared/freedos/FDBOOT.IMG or ../shared/msdos/MSDOS4.IMG beside the
# source tree, or $POPHELP_FREEDOS_IMG or $POPHELP_MSDOS_IMG in ctest's
# environment) a test exits with 77: skipped.
if(Python3_FOUND)
  dos_python_tests(freedos KINDS freedos msdos PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()

# What a skipped test says reaches ctest's output (cmake/skipped.cmake).
add_test(NAME ctest_skip_reasons COMMAND sh ${CMAKE_SOURCE_DIR}/tests/skip_reasons.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(ctest_skip_reasons PROPERTIES TIMEOUT 120)
