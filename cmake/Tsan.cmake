# ThreadSanitizer twins of the project's libraries and programs, shared by
# every ThreadSanitizer test program and by `./dev tsan`.
#
# ThreadSanitizer cannot share a program with AddressSanitizer, so the test
# programs that run under it (tests/**/tsan/) cannot link the build's
# libraries. Each library has a twin, <name>_tsan: the same sources, include
# folders, definitions and per-source options, compiled with
# ThreadSanitizer in place of the build's sanitizers and linked against the
# twins of the libraries it links. A program or plug-in may have one too
# (Marovia_tsan, marovia-testhost_tsan): the same file name, in a "tsan"
# folder beside the original. The twins are left out of the default build:
# only those a ThreadSanitizer program links (or `./dev tsan` asks for) get
# built, each source once however many programs link it.

# Line tables are all a report's stacks need: fuller debugging information
# costs the twins a fifth of their compile time.
set(MAROVIA_TSAN_OPTIONS -O1 -g1 -fno-omit-frame-pointer -fsanitize=thread)

# marovia_tsan_twin(<library>)
# Declares <library>_tsan once the calling folder has been read whole (the
# library's later target_* calls included).
function(marovia_tsan_twin name)
  # A deferred call reads its arguments when it runs: pass the name itself.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _marovia_tsan_make_twin [[${name}]])")
endfunction()

# One link item with every library of ours replaced by its twin; imported
# targets, plain library names and options stay as they are. Twins may be
# declared after this one, hence the generator expression.
function(_marovia_tsan_map_item item out)
  if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
    _marovia_tsan_map_item("${CMAKE_MATCH_1}" inner)
    set(${out} "$<LINK_ONLY:${inner}>" PARENT_SCOPE)
  elseif(item MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    set(${out} "$<IF:$<TARGET_EXISTS:${item}_tsan>,${item}_tsan,${item}>" PARENT_SCOPE)
  else()
    set(${out} "${item}" PARENT_SCOPE)
  endif()
endfunction()

function(_marovia_tsan_map_list items out)
  set(mapped "")
  foreach(item IN LISTS items)
    _marovia_tsan_map_item("${item}" one)
    list(APPEND mapped "${one}")
  endforeach()
  set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

function(_marovia_tsan_make_twin name)
  set(twin ${name}_tsan)
  get_target_property(sources ${name} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_executable(${twin} EXCLUDE_FROM_ALL ${sources})
  elseif(type STREQUAL "MODULE_LIBRARY")
    add_library(${twin} MODULE EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${twin} STATIC EXCLUDE_FROM_ALL ${sources})
  endif()
  if(NOT type STREQUAL "STATIC_LIBRARY")
    foreach(property PREFIX SUFFIX OUTPUT_NAME CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN LINK_DEPENDS)
      get_target_property(value ${name} ${property})
      if(NOT value MATCHES "-NOTFOUND$")   # set, if only to nothing (PREFIX "")
        set_property(TARGET ${twin} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    get_target_property(output ${name} OUTPUT_NAME)
    if(NOT output)
      set_property(TARGET ${twin} PROPERTY OUTPUT_NAME ${name})
    endif()
    set_target_properties(${twin} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/tsan"
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/tsan")
    get_target_property(options ${name} LINK_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    list(FILTER options EXCLUDE REGEX "sanitize")
    set_property(TARGET ${twin} PROPERTY LINK_OPTIONS ${options} -fsanitize=thread)
  endif()
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                   INTERFACE_LINK_OPTIONS)
    get_target_property(value ${name} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    else()
      set_property(TARGET ${twin} PROPERTY ${property} "")
    endif()
  endforeach()
  # Precompiled headers of its own, or, where the library reads shared ones,
  # their twin's.
  get_target_property(headers ${name} PRECOMPILE_HEADERS)
  get_target_property(reuse ${name} PRECOMPILE_HEADERS_REUSE_FROM)
  if(headers)
    set_property(TARGET ${twin} PROPERTY PRECOMPILE_HEADERS "${headers}")
  elseif(reuse)
    set_property(TARGET ${twin} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${reuse}_tsan)
  endif()
  # The library's options without the build's sanitizers, then ThreadSanitizer.
  get_target_property(options ${name} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  list(FILTER options EXCLUDE REGEX "sanitize")
  set_property(TARGET ${twin} PROPERTY COMPILE_OPTIONS ${options} ${MAROVIA_TSAN_OPTIONS})
  set_property(TARGET ${twin} PROPERTY MAROVIA_TSAN_TWIN TRUE)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${name} ${property})
    if(value)
      _marovia_tsan_map_list("${value}" mapped)
      set_property(TARGET ${twin} PROPERTY ${property} "${mapped}")
    endif()
  endforeach()
  get_target_property(dependencies ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(dependencies)
    add_dependencies(${twin} ${dependencies})
  endif()
endfunction()

# marovia_tsan_test(<name> SOURCES <files>... [DEPS <libraries>...] [TSAN_OPTIONS <options>])
# A GoogleTest program under ThreadSanitizer: its own sources compiled here,
# everything else from the twins of DEPS. Any report fails the test.
function(marovia_tsan_test name)
  cmake_parse_arguments(ARG "" "TSAN_OPTIONS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TSAN_OPTIONS)
    set(ARG_TSAN_OPTIONS "halt_on_error=1:abort_on_error=1")
  endif()
  find_package(GTest REQUIRED)
  # Compiled into the program, as marovia_test does: a library whose one
  # object only registers itself would be left out by the linker, and the
  # program would run in the user's real home.
  add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/IsolatedEnvironment.cpp")
  list(REMOVE_ITEM ARG_DEPS testsupport)
  list(TRANSFORM ARG_DEPS APPEND _tsan OUTPUT_VARIABLE deps)
  target_link_libraries(${name} PRIVATE ${deps} testsupport_tsan GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;$<$<BOOL:${CMAKE_UNITY_BUILD}>:-Wno-subobject-linkage>;${MAROVIA_TSAN_OPTIONS}"
    LINK_OPTIONS "-fsanitize=thread")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TSAN_OPTIONS=${ARG_TSAN_OPTIONS}"
    FAIL_REGULAR_EXPRESSION "JUCE Assertion failure")
  marovia_guard_home(${name})
endfunction()
