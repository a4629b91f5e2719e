# POPCFG: the same code as POPCFG.COM and as the host tool
# build/tools/popcfg/popcfg.  Included from the top-level CMakeLists.txt.

set(POPCFG_SOURCES ${CMAKE_SOURCE_DIR}/tools/popcfg/popcfg.cpp ${CMAKE_SOURCE_DIR}/tools/popcfg/output.cpp
                   ${CMAKE_SOURCE_DIR}/tools/popcfg/links.cpp ${CMAKE_SOURCE_DIR}/tools/popcfg/record.cpp)

add_executable(popcfg ${POPCFG_SOURCES} ${CMAKE_SOURCE_DIR}/tools/popcfg/host_main.cpp)
target_include_directories(popcfg PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(popcfg PRIVATE ${HOST_FLAGS})
target_link_options(popcfg PRIVATE -fsanitize=address,undefined)
set_target_properties(popcfg PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/popcfg)

if(COMMAND dos_program)
  dos_objects(dos_popcfg_obj ${POPCFG_SOURCES} ${CMAKE_SOURCE_DIR}/tools/popcfg/dos_main.cpp)
  dos_program(dos_popcfg POPCFG.COM LIBS dos_platform dos_popcfg_obj)

  # CFGVAR.COM: POPHELP.COM rebuilt with other settings, linked exactly as
  # POPHELP.COM is; the host test compares it with what POPCFG writes.
  set(POPCFG_VARIANT_SETTINGS "0x5B,0x5D,0x70,0x0F,0x1E,0x44,0x0C")
  dos_objects(dos_parts_cfgvar ${PART_SOURCES})
  target_compile_definitions(dos_parts_cfgvar PRIVATE "CONFIG_SETTINGS=${POPCFG_VARIANT_SETTINGS}")
  dos_program(dos_cfgvar CFGVAR.COM LDFLAGS ${DOS_LD_EXTRA} LIBS dos_platform dos_parts_cfgvar)
endif()

if(TARGET test_popcfg)
  add_dependencies(test_popcfg popcfg)
  if(TARGET dos_popcfg)
    add_dependencies(test_popcfg dos_popcfg dos_cfgvar pophelp_com)
  endif()
endif()
