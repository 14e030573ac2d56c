# Helpers shared by every folder of the build.

# marovia_library(<name> [DEPS <targets>...])
# One static library per source folder: every .cpp/.c/.S below the calling
# folder's CMakeLists.txt (subfolders included) is part of it. Its
# ThreadSanitizer twin, <name>_tsan, is built only when a program links it
# (Tsan.cmake).
function(marovia_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.S")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  marovia_tsan_twin(${name})
endfunction()

# marovia_test(<name> [DEPS <targets>...] [PROPERTIES <test properties>...])
# One GoogleTest program per test folder: every .cpp below the calling folder.
# Test cases are found when ctest runs, so building stays cheap.
function(marovia_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A subfolder with a CMakeLists.txt of its own (a test plug-in, for example)
  # builds its own target: its sources stay out of the test program.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(own_list IN LISTS own_lists)
    get_filename_component(own_folder "${own_list}" DIRECTORY)
    foreach(source IN LISTS sources)
      string(FIND "${source}" "${own_folder}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources "${source}")
      endif()
    endforeach()
  endforeach()
  # Every test program runs in a scratch home with settings and logs of its own.
  add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/IsolatedEnvironment.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gtest GTest::gtest_main)
  # GoogleTest's header costs every test file seconds of parsing: it is
  # compiled once per program.
  if(MAROVIA_PCH)
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  endif()
  target_compile_definitions(${name} PRIVATE
    MAROVIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MAROVIA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "MAROVIA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_PROPERTIES})
endfunction()

# marovia_bench(<name> [DEPS <targets>...])
function(marovia_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# marovia_juce_pch(<target>)
# For targets where most files include JUCE: its module headers (several
# seconds of parsing each time) are compiled once for the target.
function(marovia_juce_pch target)
  if(MAROVIA_PCH)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<juce_core/juce_core.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<juce_gui_basics/juce_gui_basics.h$<ANGLE-R>>")
  endif()
endfunction()
