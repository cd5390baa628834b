# Helpers shared by the folders' CMakeLists.

include(GoogleTest)

# The precompiled Qt widget header of the libraries: made once by sw_qt_pch, an object library
# with nothing else in it, with the flags and Qt definitions every library has (position
# independent, Qt Core, Gui and Widgets). Definitions a library adds are fine as long as the
# header does not use them: -Winvalid-pch names any that do.
add_library(sw_qt_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/QtWidgetsPrecompiled.cpp)
target_link_libraries(sw_qt_pch PRIVATE Qt6::Widgets)
set_target_properties(sw_qt_pch PROPERTIES AUTOMOC OFF)
target_precompile_headers(sw_qt_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QtWidgetsPrecompiled.h)

# sw_use_qt_pch(<library>)
# For a library whose sources are mostly widgets: loading the header costs about a second of CPU
# per source, parsing the widget headers two to three.
function(sw_use_qt_pch name)
  target_precompile_headers(${name} REUSE_FROM sw_qt_pch)
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# sw_add_gtest(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# One test program; every test case becomes its own ctest entry, run headless in a process of
# its own. A program takes the sources of one test folder, one per line: a new test source is
# one more line in its SOURCES. Every test program reuses the precompiled header of
# sw_testmain (tests/CMakeLists.txt), so all of them are compiled with its flags and
# definitions; definitions of a program's own are fine as long as the precompiled headers
# (Qt, GoogleTest, the standard library) do not use them: -Winvalid-pch names any that do.
# TIMEOUT (default 300 s) only ends a test that hangs: a busy machine with two cores runs the
# slowest tests at a fraction of the speed of a developer's.
function(sw_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} sw_testmain)
  target_precompile_headers(${name} REUSE_FROM sw_testmain)
  # Loading the header costs about a second: not for the moc file, which mostly is empty.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
    BUILD_RPATH "${SONNWACHT_RUN_TREE}/bin")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT})
endfunction()

# sw_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(sw_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin
    BUILD_RPATH "${SONNWACHT_RUN_TREE}/bin")
endfunction()
