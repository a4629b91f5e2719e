# Size report of a linked DOS program: cmake -DELF= -DCOM= -DNM= -DREPORT=
# -P dos_sizes.cmake.  Prints it, writes it to REPORT, and fails when the
# file is larger than a .COM may be, or POPHELP.COM keeps more resident than
# its budget.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
foreach(s __code_end __data_delta __data_end __bss_start __bss_end __stack_top
          __resident_paras __transient_code __transient_size __image_paras)
  if(NOT syms MATCHES "([0-9a-f]+) [A-Za-z] ${s}\n")
    message(FATAL_ERROR "symbol ${s} missing in ${ELF}")
  endif()
  math(EXPR ${s} "0x${CMAKE_MATCH_1}")
endforeach()
file(SIZE ${COM} com_size)
math(EXPR code "${__code_end} - 0x100")
math(EXPR bss "${__bss_end} - ${__bss_start}")
math(EXPR stack "${__stack_top} - ${__bss_end}")
math(EXPR transient_data "${__transient_size} - ${__transient_code}")
math(EXPR image "${__image_paras} * 16")

# What go_resident keeps: resident_sp is the top of the popup stack, plus 50
# bytes, never beyond the top of that stack (resident_extra is 0).
math(EXPR resident_paras "${__data_delta} + ((${__stack_top} + 50) >> 4)")
if(resident_paras GREATER __resident_paras)
  set(resident_paras ${__resident_paras})
endif()
math(EXPR resident "${resident_paras} * 16")
set(budget 58368)
get_filename_component(name ${COM} NAME)

set(text "${name}: ${com_size} bytes (a .COM holds at most 65280)
  code      ${code}
  data      ${__data_end} (constants and initialised data, from DS:0000)
  bss       ${bss}
  stack     ${stack} (up to DS:${__stack_top})
  data_delta ${__data_delta} paragraphs
  transient ${__transient_size} (start-up only: code ${__transient_code}, constants ${transient_data})
  image     ${image} bytes in memory while starting (PSP to the end of the start-up part)
  resident  ${resident} bytes = ${resident_paras} paragraphs (PSP to top of the popup stack; budget ${budget})
")
message(STATUS "${text}")
file(WRITE ${REPORT} "${text}")
if(name STREQUAL "POPHELP.COM" AND resident GREATER budget)
  message(FATAL_ERROR "${name} keeps ${resident} bytes resident: more than its budget of ${budget}")
endif()
if(com_size GREATER 65280)
  message(FATAL_ERROR "${name} is ${com_size} bytes: more than the 65280 a .COM may have")
endif()
