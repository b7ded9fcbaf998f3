# Shows that the layer check catches what it is for: an include that runs
# upward (the calculator reaching into the engine), a circle of links, a
# folder no target builds, a document whose graph has drifted, a test
# reaching above its layer and a test binary linking above its layer.
#   cmake -DSRC=<src> -DLAYERS=<layers.txt> -DDOC=<ARCHITECTURE.md> -DTESTS=<tests>
#         -DTESTLAYERS=<testlayers.txt> -DCHECK=<checklayers.cmake> -DWORK=<dir> -P faultsfail.cmake

cmake_minimum_required(VERSION 3.25)

function(expectfault what src layers pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DLAYERS=${layers} ${ARGN} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    message(FATAL_ERROR "${what}: the check passed\n${out}")
  endif()
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the check failed without naming the fault ('${pattern}')\n${out}")
  endif()
  message(STATUS "${what}: caught")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SRC}/" DESTINATION "${WORK}/src")
file(COPY "${TESTS}/" DESTINATION "${WORK}/tests" PATTERN "e2e" EXCLUDE PATTERN "fuzz" EXCLUDE)
set(withtests -DTESTS=${WORK}/tests -DTESTLAYERS=${TESTLAYERS})

# The real tree passes as it is (else the faults below prove nothing).
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src -DLAYERS=${LAYERS} ${withtests} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the copied tree fails already:\n${out}")
endif()

file(READ "${WORK}/src/calc/calcvalue.h" text)
file(WRITE "${WORK}/src/calc/calcvalue.h" "${text}\n#include \"scrhnd/engine.h\"\n")
expectfault("an upward include" "${WORK}/src" "${LAYERS}"
            "src/calc/calcvalue.h includes scrhnd/engine.h: calc does not link scrhnd")
file(WRITE "${WORK}/src/calc/calcvalue.h" "${text}")

# The lower libraries reaching up: the formula language into the calculator,
# number text into the formula language, the system calls into text, the
# settings into the shell, -e into the form database.
foreach(fault IN ITEMS "formula/formula.h|calc/calcvalue.h|formula|calc"
                       "numbers/parsereal.h|formula/formula.h|numbers|formula"
                       "sys/writeall.h|text/quoted.h|sys|text"
                       "settings/settings.h|shell/runform.h|settings|shell"
                       "shell/expr/evalexpr.h|formdb/formdb.h|expr|formdb")
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 layer)
  list(GET parts 3 above)
  file(READ "${WORK}/src/${file}" text)
  file(WRITE "${WORK}/src/${file}" "${text}\n#include \"${include}\"\n")
  expectfault("${layer} including ${above}" "${WORK}/src" "${LAYERS}"
              "src/${file} includes ${include}: ${layer} does not link ${above}")
  file(WRITE "${WORK}/src/${file}" "${text}")
endforeach()

# The form database linking the calculator, which links it back.
file(STRINGS "${LAYERS}" lines)
set(circular "")
foreach(line IN LISTS lines)
  if(line MATCHES "^formdb ")
    string(APPEND line " calc")
  endif()
  string(APPEND circular "${line}\n")
endforeach()
file(WRITE "${WORK}/circular.txt" "${circular}")
expectfault("a circle of links" "${WORK}/src" "${WORK}/circular.txt" "run in a circle: [a-z, ]*formdb")

# A file in a folder that no target builds.
file(WRITE "${WORK}/src/stray/stray.h" "#pragma once\n")
expectfault("a folder of no target" "${WORK}/src" "${LAYERS}" "src/stray/stray.h belongs to no target")
file(REMOVE "${WORK}/src/stray/stray.h")

# The document's graph without one of calc's links.
file(READ "${DOC}" doc)
string(REGEX REPLACE "\ncalc( +)on formula formdb numbers[a-z ]*\n" "\ncalc\\1on formula formdb\n"
       drifted "${doc}")
if(drifted STREQUAL doc)
  message(FATAL_ERROR "${DOC} has no line 'calc on formula formdb numbers' to change")
endif()
file(WRITE "${WORK}/ARCHITECTURE.md" "${drifted}")
expectfault("a drifted document" "${WORK}/src" "${LAYERS}"
            "the graph has 'calc +on formula formdb', the targets say 'calc on [a-z ]*numbers"
            -DDOC=${WORK}/ARCHITECTURE.md)

# A test of the calculator reaching into the engine.
file(READ "${WORK}/tests/calc/calcvalue_test.cpp" text)
file(WRITE "${WORK}/tests/calc/calcvalue_test.cpp" "#include \"scrhnd/engine.h\"\n${text}")
expectfault("a test above its layer" "${WORK}/src" "${LAYERS}"
            "tests/calc/calcvalue_test.cpp needs scrhnd \\(by its includes\\), which calc_tests does not link"
            ${withtests})

# The status line's tests linking the engine above the status line.
file(STRINGS "${TESTLAYERS}" lines)
set(above "")
foreach(line IN LISTS lines)
  if(line MATCHES "^status_tests ")
    string(APPEND line " scrhnd")
  endif()
  string(APPEND above "${line}\n")
endforeach()
file(WRITE "${WORK}/testlayers-above.txt" "${above}")
expectfault("a test binary above its layer" "${WORK}/src" "${LAYERS}"
            "status_tests links scrhnd, which status \\(the layer it tests\\) does not stand on"
            -DTESTS=${WORK}/tests -DTESTLAYERS=${WORK}/testlayers-above.txt)
