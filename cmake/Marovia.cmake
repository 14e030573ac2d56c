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
  _marovia_unity_skip_c(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(MAROVIA_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _marovia_library_pch [[${name}]])")
  endif()
  marovia_tsan_twin(${name})
endfunction()

# _marovia_mark_sources(<target> <file regex> <source property>)
# Sets a source property ON for the target's files whose names match.
function(_marovia_mark_sources name pattern property)
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "${pattern}")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${name} PROPERTIES ${property} ON)
  endif()
endfunction()

# With CMAKE_UNITY_BUILD a target's C++ files are compiled in batches, one
# file each; its C files stay apart (they read no precompiled header).
function(_marovia_unity_skip_c name)
  _marovia_mark_sources(${name} "\\.[cS]$" SKIP_UNITY_BUILD_INCLUSION)
endfunction()

# The standard library's headers most of our files read: several tenths of a
# second of parsing for each file that reads them. They are compiled once
# (marovia_std_pch) for every library and, with GoogleTest's, once for every
# test program.
set(MAROVIA_STD_PCH_HEADERS
  algorithm array atomic cmath cstdint cstring functional map memory mutex
  optional span string string_view vector)

# The headers as target_precompile_headers wants them, C++ files only.
function(marovia_pch_headers out)
  set(headers ${ARGN})
  foreach(header IN LISTS MAROVIA_STD_PCH_HEADERS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# marovia_shared_pch()
# The targets that own the shared precompiled headers: the standard headers
# (marovia_std_pch), and JUCE's with them (marovia_juce_pch). Nothing links
# them. A precompiled header is only read by files compiled with the options
# it was compiled with, so their ThreadSanitizer twins serve the twins.
function(marovia_shared_pch)
  if(NOT MAROVIA_PCH)
    return()
  endif()
  add_library(marovia_std_pch OBJECT EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/cmake/PrecompiledStd.cpp")
  marovia_pch_headers(headers)
  target_precompile_headers(marovia_std_pch PRIVATE ${headers})
  # Now rather than deferred: the libraries' twins name it as they are made.
  _marovia_tsan_make_twin(marovia_std_pch)

  # JUCE's module headers with them, for the libraries that include JUCE
  # (marovia_juce_pch); juce_framework brings its options and folders.
  add_library(marovia_juce_pch OBJECT EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/cmake/PrecompiledStd.cpp")
  target_link_libraries(marovia_juce_pch PRIVATE juce_framework)
  target_precompile_headers(marovia_juce_pch PRIVATE ${MAROVIA_JUCE_PCH_HEADERS} ${headers})
  _marovia_tsan_make_twin(marovia_juce_pch)
endfunction()

# A library reads the shared standard headers unless it reads JUCE's with
# them (marovia_juce_pch), or it, or a library it links, defines macros
# the system's headers read, or it optimises harder than the project
# (MAROVIA_OWN_OPTIMISATION): a header precompiled at the project's level
# carries that level, and the push/pop option pragmas of an intrinsics
# header read after it put the rest of the file, and of its unity batch,
# back to it. Hence the decision waits until its folder has been read.
function(_marovia_library_pch name)
  get_target_property(own ${name} PRECOMPILE_HEADERS)
  get_target_property(definitions ${name} COMPILE_DEFINITIONS)
  _marovia_system_definitions(${name} system_definitions)
  if(definitions)
    list(FILTER definitions INCLUDE REGEX "${_MAROVIA_SYSTEM_MACROS}")
    list(APPEND system_definitions ${definitions})
  endif()
  get_target_property(reused ${name} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own_optimisation ${name} MAROVIA_OWN_OPTIMISATION)
  if(NOT own AND NOT reused AND NOT system_definitions AND NOT own_optimisation)
    _marovia_read_shared_pch(${name} marovia_std_pch)
  endif()
endfunction()

# _marovia_read_shared_pch(<target> <owner>)
function(_marovia_read_shared_pch name owner)
  target_precompile_headers(${name} REUSE_FROM ${owner})
  # Once the standard headers are precompiled, GCC 12's optimiser reports
  # out-of-bounds copies inside their own inlined strings (operator+ of
  # literals), which it keeps quiet about when it reads them as text.
  set(optimised "$<OR:$<NOT:$<CONFIG:Debug>>,$<BOOL:$<TARGET_PROPERTY:MAROVIA_TSAN_TWIN>>>")
  target_compile_options(${name} PRIVATE
    "$<${optimised}:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-restrict>")
  # The shared headers are C++ only: a C file reads none.
  _marovia_mark_sources(${name} "\\.c$" SKIP_PRECOMPILE_HEADERS)
endfunction()

# marovia_test(<name> [TEST_SKIN] [DEPS <targets>...] [PROPERTIES <test properties>...])
# One GoogleTest program per test folder: every .cpp below the calling folder.
# ctest runs each program once, all its cases in one process: starting a
# sanitized program per case cost more than most cases themselves. With
# TEST_SKIN the program (and every program it starts) draws with the
# colour-coded test skin instead of the product's (tests/support/TestSkin.cpp):
# the programs whose tests tell frames apart by one pixel.
function(marovia_test name)
  cmake_parse_arguments(ARG "TEST_SKIN" "" "DEPS;PROPERTIES" ${ARGN})
  find_package(GTest REQUIRED)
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
  marovia_test_compile_options(${name})
  if(MAROVIA_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _marovia_test_pch [[${name}]])")
  endif()
  target_compile_definitions(${name} PRIVATE
    MAROVIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MAROVIA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_TEST_SKIN)
    get_property(test_skin GLOBAL PROPERTY MAROVIA_TEST_SKIN_DIR)
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/TestSkin.cpp")
    target_compile_definitions(${name} PRIVATE MAROVIA_TEST_SKIN_DIR="${test_skin}")
    add_dependencies(${name} test_skin_images)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  # A JUCE assertion is a fault even when the test's own checks pass.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "MAROVIA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    FAIL_REGULAR_EXPRESSION "JUCE Assertion failure" ${ARG_PROPERTIES})
  marovia_guard_home(${name})
endfunction()

# marovia_guard_home(<test>)
# Every test runs with a home, XDG folders, settings folder and session
# folder of its own, empty, in <build>/home-guard/<test>/. The program's own
# scratch environment (tests/support/IsolatedEnvironment.cpp) takes over as
# it starts; whatever still lands in the guard's folders would have landed in
# the user's real home, and the check that ends every ctest run
# (home_guard.check) fails on it, naming the test and the files. Applied at
# the end of the calling folder, after its own set_tests_properties. A test
# the guard does not know stops the configuration (_marovia_guard_complete).
function(marovia_guard_home test)
  set_property(GLOBAL APPEND PROPERTY MAROVIA_GUARDED_TESTS ${test})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _marovia_guard_home_now [[${test}]])")
endfunction()

function(_marovia_guard_home_now test)
  set(root "${CMAKE_BINARY_DIR}/home-guard/${test}")
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "HOME=set:${root}/home"
    "XDG_CONFIG_HOME=set:${root}/home/.config"
    "XDG_DATA_HOME=set:${root}/home/.local/share"
    "XDG_STATE_HOME=set:${root}/home/.local/state"
    "XDG_CACHE_HOME=set:${root}/home/.cache"
    "XDG_RUNTIME_DIR=set:${root}/run"
    "MAROVIA_REGISTRY_DIR=set:${root}/settings")
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED home_guard)
endfunction()

# marovia_guard_homes()
# The guard's two ends: home_guard.prepare makes every test's folders afresh
# before the first test, home_guard.check looks at them after the last
# (ctest runs both with any selection of tests). Called once, from tests/.
function(marovia_guard_homes)
  set(script "${PROJECT_SOURCE_DIR}/tests/support/home_guard.sh")
  set(root "${CMAKE_BINARY_DIR}/home-guard")
  set(list "${CMAKE_BINARY_DIR}/home-guard.list")
  add_test(NAME home_guard.prepare COMMAND sh "${script}" prepare "${root}" "${list}")
  set_tests_properties(home_guard.prepare PROPERTIES FIXTURES_SETUP home_guard)
  add_test(NAME home_guard.check COMMAND sh "${script}" check "${root}" "${list}")
  set_tests_properties(home_guard.check PROPERTIES FIXTURES_CLEANUP home_guard)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _marovia_guard_complete)
endfunction()

function(_marovia_tests_below dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY TESTS)
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _marovia_tests_below("${subdirectory}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Once every folder has been read: each test of the build is guarded, and
# the list of them is what home_guard.prepare makes folders for.
function(_marovia_guard_complete)
  _marovia_tests_below("${PROJECT_SOURCE_DIR}" tests)
  get_property(guarded GLOBAL PROPERTY MAROVIA_GUARDED_TESTS)
  set(unguarded "")
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST guarded AND NOT test MATCHES "^home_guard\\.")
      list(APPEND unguarded ${test})
    endif()
  endforeach()
  if(unguarded)
    message(FATAL_ERROR "Tests without a guarded home: ${unguarded}. "
      "Make them with marovia_test or marovia_tsan_test, or call marovia_guard_home(<test>) beside add_test.")
  endif()
  list(JOIN guarded "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/home-guard.list" "${text}\n")
endfunction()

# marovia_test_compile_options(<target>)
# The test programs' own files keep AddressSanitizer and line tables. Their
# assertion macros make UBSan's checks and full debugging information cost
# them two fifths of their compile time; the libraries they test keep both.
function(marovia_test_compile_options target)
  if(MAROVIA_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-g1>)
endfunction()

# Definitions a program's libraries hand it that reach the system's headers
# (_FILE_OFFSET_BITS from wxWidgets, for example): a header precompiled
# without them cannot be read with them.
set(_MAROVIA_SYSTEM_MACROS
    "^(-D)?(_FILE_OFFSET_BITS|_LARGEFILE|_GNU_SOURCE|_DEFAULT_SOURCE|_POSIX_C_SOURCE|_XOPEN_SOURCE|_REENTRANT|_GLIBCXX_|NDEBUG)")
function(_marovia_system_definitions target out)
  set(pending ${target})
  set(seen "")
  set(found "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(definitions ${current} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
      list(FILTER definitions INCLUDE REGEX "${_MAROVIA_SYSTEM_MACROS}")
      list(APPEND found ${definitions})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libraries ${current} ${property})
      if(libraries)
        list(APPEND pending ${libraries})
      endif()
    endforeach()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# GoogleTest's header costs every test file seconds of parsing. It is
# compiled once (tests/support) and every test program reads that one; a copy
# per program cost 150 MB and a compile each. A program that precompiles
# headers of its own (marovia_juce_pch), or whose libraries define macros the
# system's headers read, compiles its own instead; hence the decision waits
# until its folder has been read.
function(_marovia_test_pch name)
  get_target_property(reused ${name} PRECOMPILE_HEADERS_REUSE_FROM)
  if(reused)
    return()
  endif()
  _marovia_system_definitions(${name} system_definitions)
  if(system_definitions)
    marovia_pch_headers(headers "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
    target_precompile_headers(${name} PRIVATE ${headers})
  else()
    target_precompile_headers(${name} REUSE_FROM gtest_pch)
  endif()
endfunction()

# marovia_bench(<name> [DEPS <targets>...])
function(marovia_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  # Each benchmark file is a program of its own in an anonymous namespace
  # (its own runEngine, its own registration); batched together they clash.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# marovia_juce_pch(<target>)
# For targets where most files include JUCE: its module headers (several
# seconds of parsing each time) are compiled once for all such libraries, and
# once, with GoogleTest's, for all such test programs (tests/support).
set(MAROVIA_JUCE_PCH_HEADERS
  "$<$<COMPILE_LANGUAGE:CXX>:<juce_core/juce_core.h$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<juce_gui_basics/juce_gui_basics.h$<ANGLE-R>>")
function(marovia_juce_pch target)
  if(NOT MAROVIA_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    _marovia_read_shared_pch(${target} marovia_juce_test_pch)
  else()
    _marovia_read_shared_pch(${target} marovia_juce_pch)
  endif()
endfunction()
