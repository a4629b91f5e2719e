# make dist: the FreeDOS package build/dist/POPHELP.ZIP and the 1.44 MB
# diskette build/dist/POPHELP.IMG (dist/make-dist.sh), rebuilt with the
# programs and the help set, and the host test of both.  Included from the
# top-level CMakeLists.txt after the DOS build.

if(NOT TARGET dos_popcfg OR NOT TARGET dos_demo)
  return()
endif()
find_program(DIST_ZIP zip)
find_program(DIST_MFORMAT mformat)
if(NOT DIST_ZIP OR NOT DIST_MFORMAT)
  message(WARNING "zip or mtools missing: no dist target (make deps installs them)")
  return()
endif()

set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)
file(GLOB_RECURSE DIST_HELPSET CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/helpset/*)
set(DIST_SOURCES ${CMAKE_SOURCE_DIR}/dist/make-dist.sh ${CMAKE_SOURCE_DIR}/dist/POPHELP.LSM
    ${CMAKE_SOURCE_DIR}/dist/README.TXT ${CMAKE_SOURCE_DIR}/LICENSE)
add_custom_command(OUTPUT ${DIST_DIR}/POPHELP.ZIP ${DIST_DIR}/POPHELP.IMG
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}
  COMMAND sh ${CMAKE_SOURCE_DIR}/dist/make-dist.sh ${CMAKE_SOURCE_DIR} ${DOS_DIR} ${DIST_DIR}
  DEPENDS pophelp_com dos_popcfg dos_demo ${DOS_DIR}/POPHELP.COM ${DOS_DIR}/POPCFG.COM
          ${DOS_DIR}/DEMO.COM ${DIST_HELPSET} ${DIST_SOURCES}
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${DIST_DIR}/POPHELP.ZIP ${DIST_DIR}/POPHELP.IMG)

if(Python3_FOUND)
  add_test(NAME dist_package COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dist/test_dist.py)
  set_tests_properties(dist_package PROPERTIES
    ENVIRONMENT "POPHELP_SOURCE=${CMAKE_SOURCE_DIR};POPHELP_BUILD=${CMAKE_BINARY_DIR}")
endif()
