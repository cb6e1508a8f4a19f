# One row of the layer rules' test (rows.cmake): cmake/layers.cmake over a
# tree of one file that includes one header, which passes when the include is
# allowed and otherwise fails naming the rule.
#
#   cmake -DCHECK=cmake/layers.cmake -DWORK=<scratch folder> -DFILE=... -DHEADER=... -DRULE=... -P layers_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/${FILE}" "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(RULE STREQUAL "-")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${FILE} including ${HEADER} was refused: ${err}")
  endif()
else()
  string(FIND "${err}" "${FILE} includes ${HEADER}: ${RULE}" at)
  if(code EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${FILE} including ${HEADER} was not refused with \"${RULE}\": ${err}")
  endif()
endif()
