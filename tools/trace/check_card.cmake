# love-show-trace --card: the card's lines on the board at 12 s, the default show for an empty
# card, and a bad card refused before anything is written. -DTOOL=<binary> -DWORK_DIR=<folder>.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

# Runs the tool at 12,000 ms with optional extra arguments; sets <prefix>_out, _err, _rc.
function(trace_at_twelve prefix png)
  execute_process(COMMAND ${TOOL} --screen 1024x768 --png 12000 ${png} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
endfunction()

file(WRITE ${WORK_DIR}/empty.card "")
file(WRITE ${WORK_DIR}/mine.card "[lines]\nfirst = [\"小雨，\", \"  this heart is yours\"]\n")
file(WRITE ${WORK_DIR}/bad.card "[lines]\nfrist = [\"小雨\"]\n")

trace_at_twelve(default ${WORK_DIR}/default.png)
trace_at_twelve(empty ${WORK_DIR}/empty.png --card ${WORK_DIR}/empty.card)
trace_at_twelve(mine ${WORK_DIR}/mine.png --card ${WORK_DIR}/mine.card)
foreach(run default empty mine)
  expect_equal("${run}: exit status" "${${run}_rc}" "0")
  expect_equal("${run}: stderr" "${${run}_err}" "")
endforeach()

expect_equal("rows with an empty card" "${empty_out}" "${default_out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/default.png ${WORK_DIR}/empty.png
                RESULT_VARIABLE same)
expect_equal("the board at 12 s with an empty card is the default one" "${same}" "0")

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/default.png ${WORK_DIR}/mine.png
                RESULT_VARIABLE same)
if(same EQUAL 0)
  message(FATAL_ERROR "the board at 12 s with a card is the default one")
endif()
# The card's lines where the default ones were, the third one empty, the waits unchanged.
foreach(row "\nline 262 180 小雨，\nwait 2000\nline 262 [0-9]+   this heart is yours\nwait 2000\nline 262 [0-9]+ \nwait 3000\n")
  if(NOT mine_out MATCHES "${row}")
    message(FATAL_ERROR "the card's first block is not written as its rows: ${row}")
  endif()
endforeach()
string(REGEX MATCHALL "\n(wait|draw|clear|pos) [^\n]*" default_rest "${default_out}")
string(REGEX MATCHALL "\n(wait|draw|clear|pos) [^\n]*" mine_rest "${mine_out}")
expect_equal("everything but the lines" "${mine_rest}" "${default_rest}")

execute_process(COMMAND ${TOOL} --card ${WORK_DIR}/bad.card --png 12000 ${WORK_DIR}/bad.png
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect_equal("bad card: exit status" "${rc}" "2")
expect_equal("bad card: stdout" "${out}" "")
expect_equal("bad card: stderr" "${err}"
             "love-show-trace: ${WORK_DIR}/bad.card:2:1: lines.frist: unknown key 'lines.frist'; did you mean 'lines.first'?\n")
if(EXISTS ${WORK_DIR}/bad.png)
  message(FATAL_ERROR "a PNG was written for a bad card")
endif()
