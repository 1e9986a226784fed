# House build settings and helpers shared by every library of the project.

# Arithmetic stays as written: no contraction, no fast-math, no host-specific instructions.
add_compile_options(-ffp-contract=off)

set(BREVANE_WARNINGS -Wall -Wextra)

# The build tree stays small enough for a CI disk: static libraries are thin archives (they point
# at their objects instead of copying them) and debug sections are compressed in objects and
# executables alike.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
add_compile_options(-gz)
add_link_options(-gz)

if(BREVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' checks carry millions of pointers; a position-independent executable would
  # hold a load-time relocation for each (a third of every test binary).
  add_link_options(-no-pie)
endif()
if(BREVANE_FUZZ)
  # Fuzzing build (clang): every library gets the coverage instrumentation; fuzz targets link
  # libFuzzer's main (see fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BREVANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The replaced global allocation lives in this object library; every executable links it.
set(BREVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(BREVANE_ALLOC_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../sources/brevane/libs/core/Kiv/alloc/GlobalAlloc.cpp)
# Sanitizer defaults compiled into every test, benchmark and fuzz executable.
set(BREVANE_TEST_SANITIZER_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../tests/testkit/sanitizer/SanitizerDefaults.cpp)
# Platform settings every test executable starts with (no test reaches a public address), and the
# line that tells CTest a run skipped every case (cmake/DiscoverSuites.cmake reads it).
set(BREVANE_TEST_DEFAULTS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../tests/testkit/defaults/TestPlatformDefaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/testkit/defaults/AllSkippedReport.cpp)

# brevane_library(NAME <target> DIRS <src dirs...> [DEPS <libs...>] [PRIVATE_DEPS <libs...>]
#                 [INCLUDES <dirs...>] [PREFIX <name> [PREFIX_ROOT <dir>]])
# One library per folder; sources are every .cpp below the listed folders, so adding a file
# needs no edit here. Its headers are included relative to src/; with PREFIX they are included
# under the library's own name instead ("<name>/File.h"): the include root is a folder of the
# build tree holding one link, <name>, to PREFIX_ROOT (src/ by default), so two libraries whose
# folders share a first name never shadow each other.
function(brevane_library)
  cmake_parse_arguments(L "" "NAME;PREFIX;PREFIX_ROOT" "DIRS;DEPS;PRIVATE_DEPS;INCLUDES" ${ARGN})
  set(srcs)
  foreach(d ${L_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${L_NAME} STATIC ${srcs})
  target_compile_options(${L_NAME} PRIVATE ${BREVANE_WARNINGS})
  if(L_PREFIX)
    if(NOT L_PREFIX_ROOT)
      set(L_PREFIX_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/src)
    endif()
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${L_NAME})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${L_PREFIX_ROOT} ${root}/${L_PREFIX} SYMBOLIC)
    target_include_directories(${L_NAME} PUBLIC ${root} ${L_INCLUDES})
    set(header_base ${L_PREFIX_ROOT})
    set(header_prefix "${L_PREFIX}/")
  else()
    target_include_directories(${L_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src ${L_INCLUDES})
    set(header_base ${CMAKE_CURRENT_SOURCE_DIR}/src)
    set(header_prefix "")
  endif()
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  list(TRANSFORM L_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE header_dirs)
  brevane_register_header_check(${L_NAME} ${header_base} "${header_prefix}" ${header_dirs})
endfunction()

# brevane_layer(NAME <target> FOLDERS <folders of src/...> [DEPS <libs...>] [PRIVATE_DEPS <libs...>]
#               [INCLUDES <dirs...>])
# One layer of a library built in layers (the engine): the sources below src/<folder> for each of
# its folders. A layer's include root holds its own folders alone (links into the build tree, so
# includes keep their "<folder>/File.h" form); it sees the roots of the layers it links, lower ones
# only, and a header of a higher layer is not found: an upward include fails the build.
function(brevane_layer)
  cmake_parse_arguments(L "" "NAME" "FOLDERS;DEPS;PRIVATE_DEPS;INCLUDES" ${ARGN})
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${L_NAME})
  file(MAKE_DIRECTORY ${root})
  set(srcs)
  foreach(folder ${L_FOLDERS})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${folder}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/src/${folder}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${L_NAME} STATIC ${srcs})
  target_compile_options(${L_NAME} PRIVATE ${BREVANE_WARNINGS})
  target_include_directories(${L_NAME} PUBLIC ${root} ${L_INCLUDES})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  # The header check of a layer compiles its own folders' headers.
  list(TRANSFORM L_FOLDERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/src/ OUTPUT_VARIABLE header_dirs)
  brevane_register_header_check(${L_NAME} ${CMAKE_CURRENT_SOURCE_DIR}/src "" ${header_dirs})
endfunction()

# brevane_executable(<target> <sources...>): an executable with the zero-filling global allocation.
function(brevane_executable name)
  add_executable(${name} ${ARGN} ${BREVANE_ALLOC_SOURCE})
  target_compile_options(${name} PRIVATE ${BREVANE_WARNINGS})
endfunction()

set_property(GLOBAL PROPERTY BREVANE_TEST_DIRS "")
# brevane_tests(<library> [LIBS <libs...>] [SERIAL <gtest filter>]): call from a library's
# CMakeLists; its tests/ folder becomes one GoogleTest executable named <library>_tests, added after
# the testkit exists. LIBS are further libraries only the tests link (reference implementations, for
# example). The tests SERIAL names run with no other test beside them: whole-program runs whose
# checks on their own frames' wall time would otherwise measure the other tests' load.
function(brevane_tests lib)
  cmake_parse_arguments(T "" "SERIAL" "LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BREVANE_TEST_DIRS "${CMAKE_CURRENT_SOURCE_DIR}/tests|${lib}")
  set_property(GLOBAL PROPERTY BREVANE_TEST_LIBS_${lib} ${T_LIBS})
  set_property(GLOBAL PROPERTY BREVANE_TEST_SERIAL_${lib} "${T_SERIAL}")
endfunction()

set_property(GLOBAL PROPERTY BREVANE_XVFB_TESTS "")
# brevane_xvfb_tests(<name> DIR <folder> LIBS <libs...>): GoogleTest sources in <folder> that need a
# window system, built as <name>_tests and run as one CTest test under a virtual X server
# (xvfb-run), labelled "webview".
function(brevane_xvfb_tests name)
  cmake_parse_arguments(T "" "DIR" "LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BREVANE_XVFB_TESTS "${name}")
  set_property(GLOBAL PROPERTY BREVANE_XVFB_DIR_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR})
  set_property(GLOBAL PROPERTY BREVANE_XVFB_LIBS_${name} ${T_LIBS})
endfunction()

set_property(GLOBAL PROPERTY BREVANE_HEADER_CHECKS "")
# Every library and layer registers its headers: with the tests, each header below the library's
# source folders gets a generated translation unit that includes it alone (by the path its users
# write: relative to the include base, behind the library's prefix if it has one), built into
# <library>_headers, so a header that leans on what its includers happened to include first fails
# the test build.
function(brevane_register_header_check lib base prefix)
  set_property(GLOBAL APPEND PROPERTY BREVANE_HEADER_CHECKS ${lib})
  set_property(GLOBAL PROPERTY BREVANE_HEADER_BASE_${lib} ${base})
  set_property(GLOBAL PROPERTY BREVANE_HEADER_PREFIX_${lib} "${prefix}")
  set_property(GLOBAL PROPERTY BREVANE_HEADER_DIRS_${lib} ${ARGN})
endfunction()

function(brevane_add_header_checks)
  get_property(checks GLOBAL PROPERTY BREVANE_HEADER_CHECKS)
  foreach(lib ${checks})
    get_property(base GLOBAL PROPERTY BREVANE_HEADER_BASE_${lib})
    get_property(prefix GLOBAL PROPERTY BREVANE_HEADER_PREFIX_${lib})
    get_property(dirs GLOBAL PROPERTY BREVANE_HEADER_DIRS_${lib})
    list(TRANSFORM dirs APPEND /*.h OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${base} ${patterns})
    if(NOT headers)
      continue()
    endif()
    set(units)
    foreach(header ${headers})
      set(unit ${CMAKE_BINARY_DIR}/header_check/${lib}/${header}.cpp)
      set(path "${prefix}${header}")
      # Rewritten only when its text changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${unit} CONTENT "// Generated: this header must compile on its own.\n#include \"@path@\"\n" @ONLY)
      list(APPEND units ${unit})
    endforeach()
    add_library(${lib}_headers OBJECT ${units})
    target_compile_options(${lib}_headers PRIVATE ${BREVANE_WARNINGS})
    target_link_libraries(${lib}_headers PRIVATE ${lib})
    if(TARGET ${lib}_tests)
      add_dependencies(${lib}_tests ${lib}_headers)
    endif()
  endforeach()
endfunction()

# brevane_register_gtests(<target> [SERIAL <gtest filter>] [COST <n>] [NO_ES2]): registers a GoogleTest
# executable's cases with CTest. In the sanitized tree each suite is one test, its cases run one
# after the other in one process: an instrumented process spends most of a short case's time
# starting (registering every global of a large executable), and a test per case started thousands
# of them. The other trees keep a test per case (the ThreadSanitizer script picks cases by name).
# SERIAL cases run with no other test beside them; OpenGL suites (named Gl*) run a second time on
# an OpenGL ES 2 context unless NO_ES2; COST (per case) makes CTest start the costliest first.
function(brevane_register_gtests target)
  cmake_parse_arguments(G "NO_ES2" "SERIAL;COST" "" ${ARGN})
  if(NOT G_COST)
    set(G_COST 1)
  endif()
  if(BREVANE_SANITIZE)
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${listing}
              -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D SERIAL=${G_SERIAL} -D COST=${G_COST} -D NO_ES2=${G_NO_ES2}
              -P ${BREVANE_CMAKE_DIR}/DiscoverSuites.cmake
      BYPRODUCTS ${listing} VERBATIM)
    file(WRITE ${include} "if(EXISTS [==[${listing}]==])\n  include([==[${listing}]==])\nelse()\n"
                          "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
    return()
  endif()
  if(G_SERIAL)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${G_SERIAL}" PROPERTIES TIMEOUT 300 COST ${G_COST})
    # Started first (the highest cost), while nothing else runs yet: a serial test met later
    # would wait for every running test to end, leaving the other cores idle meanwhile.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${G_SERIAL}"
      PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE COST 100000)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 COST ${G_COST})
  endif()
  if(NOT G_NO_ES2)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "Gl*" TEST_SUFFIX ".es2"
      PROPERTIES TIMEOUT 300 COST ${G_COST} ENVIRONMENT "MESA_GLES_VERSION_OVERRIDE=2.0")
  endif()
endfunction()

function(brevane_add_test_dirs)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  get_property(dirs GLOBAL PROPERTY BREVANE_TEST_DIRS)
  foreach(entry ${dirs})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 dir)
    list(GET parts 1 lib)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    brevane_executable(${lib}_tests ${srcs} ${BREVANE_TEST_SANITIZER_SOURCE} ${BREVANE_TEST_DEFAULTS_SOURCE})
    get_property(extra GLOBAL PROPERTY BREVANE_TEST_LIBS_${lib})
    target_link_libraries(${lib}_tests PRIVATE ${lib} testkit GTest::gtest GTest::gmock GTest::gtest_main ${extra})
    # Tests sit in folders named like the source folders they test; helpers that several of
    # those folders share stay at the root of tests/ and are included by their bare name.
    target_include_directories(${lib}_tests PRIVATE ${dir})
    # In the sanitized tree the test sources themselves build without optimisation: they hold
    # little hot code (the libraries they drive keep -O1), and optimising them made up most of the
    # tree's compile time.
    if(BREVANE_SANITIZE)
      target_compile_options(${lib}_tests PRIVATE -O0)
    endif()
    get_property(serial GLOBAL PROPERTY BREVANE_TEST_SERIAL_${lib})
    brevane_register_gtests(${lib}_tests SERIAL "${serial}")
  endforeach()
  get_property(xvfb GLOBAL PROPERTY BREVANE_XVFB_TESTS)
  if(xvfb)
    find_program(XVFB_RUN xvfb-run REQUIRED)
  endif()
  foreach(name ${xvfb})
    get_property(dir GLOBAL PROPERTY BREVANE_XVFB_DIR_${name})
    get_property(libs GLOBAL PROPERTY BREVANE_XVFB_LIBS_${name})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    brevane_executable(${name}_tests ${srcs} ${BREVANE_TEST_SANITIZER_SOURCE} ${BREVANE_TEST_DEFAULTS_SOURCE})
    target_link_libraries(${name}_tests PRIVATE ${libs} testkit GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name}_tests PRIVATE ${dir})
    # -a picks a free display number, so several runs can share the machine.
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}_tests>)
    set_tests_properties(${name} PROPERTIES LABELS webview TIMEOUT 300 COST 1000)
  endforeach()
  brevane_add_header_checks()
endfunction()
