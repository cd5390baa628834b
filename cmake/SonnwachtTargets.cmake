# Helpers shared by the folders' CMakeLists.

include(GoogleTest)

# sw_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One test program; every test case becomes its own ctest entry, run headless.
function(sw_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} sw_testmain GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
    BUILD_RPATH "${SONNWACHT_RUN_TREE}/bin")
  target_compile_definitions(${name} PRIVATE
    SW_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    SW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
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
