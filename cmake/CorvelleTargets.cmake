# Shared compile settings: every target links corvelle_options; nothing is set globally.
add_library(corvelle_options INTERFACE)
target_compile_features(corvelle_options INTERFACE cxx_std_20)
target_compile_options(corvelle_options INTERFACE -Wall -Wextra -Wpedantic)
if(CORVELLE_WERROR)
  target_compile_options(corvelle_options INTERFACE -Werror)
endif()
if(CORVELLE_SANITIZE)
  target_compile_options(corvelle_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(corvelle_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(corvelle_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS)
target_include_directories(corvelle_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# corvelle_add_library(<name> SOURCES <files...>)
function(corvelle_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC corvelle_options)
endfunction()

# CORVELLE_TEST_LABELS: when set, only the tests carrying one of these labels are built and registered
# (the sanitizer build runs the core areas only and need not build the rest).
set(CORVELLE_TEST_LABELS "" CACHE STRING "Build only the tests with one of these labels (every test when empty)")

# corvelle_add_test(<name> LABEL <area...> [TIMEOUT <s>] SOURCES <files...> [LIBS <targets...>]
#                   [PROGRAMS <MACRO>=<target>...] [LAUNCHER <command...>] [ENVIRONMENT <VAR=value...>])
# A Qt Test executable registered in CTest, run headless and marked as a test run. Its TIMEOUT is also
# Qt Test's limit for one test function (five minutes otherwise), so a slow build such as the sanitizer
# one is bounded by the test's own limit alone. Each PROGRAMS entry
# builds <target> before the test and gives the test its path as the string macro <MACRO>; LAUNCHER
# runs the test executable through a wrapper command. Every test process, and every program it starts,
# has a runtime and a temporary folder of its own (tests/support/PrivateFolders.cc), and every wait for
# a state that names no timeout waits the tests' one hang bound (tests/support/HangBound.h, included
# first in every test source).
function(corvelle_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABEL;SOURCES;LIBS;ENVIRONMENT;PROGRAMS;LAUNCHER" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CORVELLE_TEST_LABELS)
    set(wanted FALSE)
    foreach(label IN LISTS ARG_LABEL)
      if(label IN_LIST CORVELLE_TEST_LABELS)
        set(wanted TRUE)
      endif()
    endforeach()
    if(NOT wanted)
      return()
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/PrivateFolders.cc)
  target_link_libraries(${name} PRIVATE corvelle_options corvelle_testsupport Qt6::Test ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/HangBound.h)
  foreach(program IN LISTS ARG_PROGRAMS)
    string(REPLACE "=" ";" parts ${program})
    list(GET parts 0 macro)
    list(GET parts 1 program_target)
    add_dependencies(${name} ${program_target})
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program_target}>")
  endforeach()
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABEL}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=corvelle-ctest;CORVELLE_SOURCE_DIR=${PROJECT_SOURCE_DIR};CORVELLE_BINARY_DIR=${PROJECT_BINARY_DIR};QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000;${ARG_ENVIRONMENT}")
endfunction()

# corvelle_add_keyring_test(<name> <the arguments of corvelle_add_test but LAUNCHER>)
# A test of the key store's real layer, run three times: <name> inside a private D-Bus session with
# its own unlocked keyring, <name>_noservice with no session bus at all, and <name>_silentservice on a
# private bus where the Secret Service's name is held by an owner that never answers. The three runs
# share the test's label and time limit; none touches the user's keyring.
function(corvelle_add_keyring_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABEL" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(keyring ${PROJECT_SOURCE_DIR}/tests/support/keyring/with-private-keyring.sh)
  corvelle_add_test(${name} ${ARGN} LAUNCHER ${keyring})
  if(NOT TARGET ${name})
    return() # left out by the label filter
  endif()
  set(headless "QT_QPA_PLATFORM=offscreen;XCTestConfigurationFilePath=corvelle-ctest")
  add_test(NAME ${name}_noservice COMMAND $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_noservice PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABEL}"
    ENVIRONMENT "${headless};DBUS_SESSION_BUS_ADDRESS=disabled:;CORVELLE_NO_SECRET_SERVICE=1")
  add_test(NAME ${name}_silentservice COMMAND ${keyring} $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_silentservice PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABEL}"
    ENVIRONMENT "${headless};CORVELLE_KEYRING_MODE=silent")
endfunction()
