# Every test that ctest knows has a readable name of its own, so that
# `ctest -R` picks exactly one case: only letters, digits, "_", "." and
# "/", and no name twice. A case named after its parameter's bytes, or the
# same case of two programs under one name, fails here.
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -P TestNames.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CTEST}" --show-only=json-v1
  WORKING_DIRECTORY "${BUILD_DIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests (${status})")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests")
endif()
set(seen "")
set(bad 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  if(NOT name MATCHES "^[A-Za-z0-9_./]+$")
    message(SEND_ERROR "not a plain name: ${name}")
    set(bad 1)
  endif()
  if(name IN_LIST seen)
    message(SEND_ERROR "two tests named ${name}")
    set(bad 1)
  endif()
  list(APPEND seen "${name}")
endforeach()
if(bad)
  message(FATAL_ERROR "the test names above cannot be picked one by one")
endif()
message(STATUS "${count} tests, each under a plain name of its own")
