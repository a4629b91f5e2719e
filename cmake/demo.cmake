# DEMO.COM, the customer card that offers context help through PopHelp, with
# its tests.  Included from the top-level CMakeLists.txt; run as a script
# (-DCOM= -DNM= -DELF= -P demo.cmake) it prints the program's size line.

if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE ${COM} bytes)
  execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE syms)
  set(parts "")
  if(syms MATCHES "([0-9a-f]+) [A-Za-z] __code_end\n")
    math(EXPR code "0x${CMAKE_MATCH_1} - 0x100")
    set(parts " (code ${code}")
    foreach(s __data_end __bss_start __bss_end)
      string(REGEX MATCH "([0-9a-f]+) [A-Za-z] ${s}\n" m "${syms}")
      math(EXPR ${s} "0x${CMAKE_MATCH_1}")
    endforeach()
    math(EXPR bss "${__bss_end} - ${__bss_start}")
    set(parts "${parts}, data ${__data_end}, bss ${bss})")
  endif()
  get_filename_component(name ${COM} NAME)
  message(STATUS "${name}: ${bytes} bytes${parts}")
  return()
endif()

# The form's code also goes into the host test that captures its screen.
if(TARGET test_demo_help)
  target_sources(test_demo_help PRIVATE demo/form.cpp)
endif()

if(COMMAND dos_program)
  dos_objects(dos_demo_obj demo/demo.cpp demo/form.cpp)
  dos_program(dos_demo DEMO.COM LIBS dos_platform dos_demo_obj)
  add_custom_command(TARGET dos_demo POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DCOM=${DOS_DIR}/DEMO.COM -DELF=${DOS_DIR}/DEMO.COM.elf
            -DNM=${DOS_NM} -P ${CMAKE_CURRENT_LIST_FILE}
    VERBATIM)
  # dosbox_demo: DEMO /T screens in batch runs; dosbox_demo_popup: PopHelp
  # resident over the card, with real keys on a display of its own.
  if(DOSBOX AND Python3_FOUND)
    foreach(t demo demo_popup)
      add_test(NAME dosbox_${t} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/demo/test_${t}.py)
      set_tests_properties(dosbox_${t} PROPERTIES ENVIRONMENT "${DOS_TEST_ENV}" TIMEOUT 300
        PROCESSORS ${DOSBOX_PROCESSORS})
    endforeach()
  endif()
endif()
