# Warnings for our own targets only; third-party headers stay out of it.
function(zentavo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One GoogleTest executable per folder, registered with ctest.
#   zentavo_add_test(NAME name SOURCES ... LIBS ... [GUI] [PREFIX text] [PROPERTIES ...])
# GUI tests run on Qt's offscreen platform so they need no display;
# PROPERTIES are added to each test's (a fixture it needs, for example).
# Each case is a test of its own under its GoogleTest name, PREFIX before
# it where another program runs the same cases, so that `ctest -R` picks
# one case; the value of a parameter stays out of the name (CMake would
# append its printed bytes to a case that has a name of its own).
function(zentavo_add_test)
  cmake_parse_arguments(ARG "GUI" "NAME;PREFIX" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  zentavo_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest)
  # The runtime folder of the programs with Qt (tests/support/TestRuntimeFolder.h).
  target_compile_definitions(${ARG_NAME} PRIVATE ZENTAVO_TEST_RUNTIME_DIR="${PROJECT_BINARY_DIR}/test-runtime")
  if(ZENTAVO_SANITIZE)
    # The sanitizers' settings travel inside the program, so a test run by
    # hand halts on the first report just as under ctest.
    target_sources(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitizer/SanitizerDefaults.cpp)
    target_compile_definitions(${ARG_NAME} PRIVATE
      ZENTAVO_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp")
  endif()
  if(ARG_GUI)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_PREFIX "${ARG_PREFIX}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_PREFIX "${ARG_PREFIX}" PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
  endif()
endfunction()
