# One helper per kind of target, so that the standard, the warnings and the sanitizers are set in
# one place.
include_guard(GLOBAL)
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/PravexVersion.cmake)

function(pravex_set_common_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(PRAVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer
                                             # The sanitizers' instrumentation makes GCC see
                                             # uninitialised reads inside the C++ library's
                                             # std::function that the normal build does not.
                                             -Wno-maybe-uninitialized)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# pravex_add_library(NAME SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [SHARED])
function(pravex_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    pravex_embed_version(${name})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  pravex_set_common_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
endfunction()

# pravex_add_executable(NAME SOURCES ... [LIBS ...] [VERSION version])
function(pravex_add_executable name)
  cmake_parse_arguments(ARG "" "VERSION" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(PRAVEX_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/LeakSuppressions.cpp)
  endif()
  pravex_embed_version(${name} VERSION ${ARG_VERSION})
  pravex_set_common_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# pravex_add_test(NAME SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...] [VERSION version])
# One GoogleTest binary per layer; every test runs offscreen so UI tests need no display.
function(pravex_add_test name)
  cmake_parse_arguments(ARG "" "VERSION" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  pravex_add_executable(${name} SOURCES ${ARG_SOURCES} VERSION ${ARG_VERSION}
                        LIBS ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# pravex_add_benchmark(NAME SOURCES ... [LIBS ...]): built by the normal build, run on demand.
function(pravex_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  pravex_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
endfunction()

# pravex_add_fuzzer(NAME SOURCES ... [LIBS ...] [CORPUS folder]): libFuzzer target, clang only.
# The test command runs every fuzzer briefly over its corpus (fuzz/corpus/<folder>).
function(pravex_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(fuzzers ${name})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY PRAVEX_FUZZERS
               "$<TARGET_FILE:${name}> ${PROJECT_SOURCE_DIR}/fuzz/corpus/${ARG_CORPUS}")
endfunction()

# Writes <build>/fuzzers.txt: one line per fuzzer, its binary and its corpus folder.
function(pravex_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY PRAVEX_FUZZERS)
  list(JOIN fuzzers "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${content}\n")
endfunction()
