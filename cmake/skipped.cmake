# Why a test was skipped.  CTest shows a skipped test's output only with -V,
# so each test that skips (exit code 77) also writes its reason into
# $POPHELP_SKIPPED, and ctest prints them all after the run
# (CTEST_CUSTOM_POST_TEST in the CTestCustom.cmake written here), under
# --output-on-failure or not.  tools/skipped.sh clears and prints them.
set(SKIPPED_DIR ${CMAKE_BINARY_DIR}/Testing/skipped)
get_filename_component(SKIPPED_SH ${CMAKE_CURRENT_LIST_DIR}/../tools/skipped.sh ABSOLUTE)
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
     "set(CTEST_CUSTOM_PRE_TEST \"sh ${SKIPPED_SH} --clear ${SKIPPED_DIR}\")\n"
     "set(CTEST_CUSTOM_POST_TEST \"sh ${SKIPPED_SH} ${SKIPPED_DIR}\")\n")

# Gives every test of the calling directory the place for its reason and
# its own name.
function(skip_reasons_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "POPHELP_SKIPPED=${SKIPPED_DIR}" "POPHELP_TEST=${t}")
  endforeach()
endfunction()
