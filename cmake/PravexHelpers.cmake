# One helper per kind of target, so that the standard, the warnings and the sanitizers are set in
# one place.
include_guard(GLOBAL)
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/PravexVersion.cmake)

option(PRAVEX_WERROR "Treat compiler warnings as errors" OFF)

function(pravex_set_common_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PRAVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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

# pravex_expose_folders(TARGET [PUBLIC|PRIVATE] folder ...): the folders of the source tree whose
# headers the target (PRIVATE) or also its users (PUBLIC) may include, as "folder/Header.h". Each
# target gets an include root of its own that holds links to just those folders, so that a header
# of a layer that a target does not link is not found: an include against the layer order fails
# to compile instead of slipping through.
function(pravex_expose_folders target scope)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} ${scope} ${root})
  endif()
endfunction()

# The folder of the current CMakeLists.txt, relative to the project: what its targets expose.
function(pravex_current_folder out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# pravex_add_library(NAME SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [EXPOSES folder ...] [SHARED]
#                    [INSTALL])
# LIBS are linked PRIVATE, PUBLIC_LIBS for the layers that the library's own headers include.
# EXPOSES names the folders its users may include from (default: its own folder).
function(pravex_add_library name)
  cmake_parse_arguments(ARG "SHARED;INTERFACE;INSTALL" "" "SOURCES;LIBS;PUBLIC_LIBS;EXPOSES" ${ARGN})
  if(NOT ARG_EXPOSES)
    pravex_current_folder(ARG_EXPOSES)
  endif()
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    pravex_expose_folders(${name} INTERFACE ${ARG_EXPOSES})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    pravex_embed_version(${name})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  pravex_set_common_options(${name})
  pravex_expose_folders(${name} PUBLIC ${ARG_EXPOSES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
  if(ARG_INSTALL)
    pravex_install_beside_host(${name})
  endif()
endfunction()

# pravex_add_executable(NAME SOURCES ... [LIBS ...] [VERSION version] [INSTALL])
function(pravex_add_executable name)
  cmake_parse_arguments(ARG "INSTALL" "VERSION" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(PRAVEX_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/LeakSuppressions.cpp)
  endif()
  pravex_embed_version(${name} VERSION ${ARG_VERSION})
  pravex_set_common_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# The control library, the container program and the shared runtime they load go into one folder,
# since the host finds the library beside itself; the program is also reachable from bin/.
function(pravex_install_beside_host target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} RUNTIME DESTINATION ${PRAVEX_INSTALL_PROGRAMDIR}
                            LIBRARY DESTINATION ${PRAVEX_INSTALL_PROGRAMDIR})
endfunction()

# pravex_add_test(NAME SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...] [VERSION version]
#                 [CUSTOM_MAIN])
# One GoogleTest binary per layer; every test runs offscreen so UI tests need no display. A binary
# with CUSTOM_MAIN brings its own main() instead of GoogleTest's.
function(pravex_add_test name)
  cmake_parse_arguments(ARG "CUSTOM_MAIN" "VERSION" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  set(main GTest::gtest_main)
  if(ARG_CUSTOM_MAIN)
    set(main)
  endif()
  pravex_add_executable(${name} SOURCES ${ARG_SOURCES} VERSION ${ARG_VERSION}
                        LIBS ${ARG_LIBS} GTest::gtest GTest::gmock ${main})
  pravex_current_folder(folder)
  pravex_expose_folders(${name} PRIVATE ${folder})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# pravex_add_benchmark(NAME SOURCES ... [LIBS ...]): built by the normal build, run on demand.
function(pravex_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  pravex_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  pravex_current_folder(folder)
  pravex_expose_folders(${name} PRIVATE ${folder})
endfunction()

# pravex_add_fuzzer(NAME SOURCES ... [LIBS ...] [CORPUS folder]): libFuzzer target, clang only.
# The test command runs every fuzzer briefly over its corpus (fuzz/corpus/<folder>).
function(pravex_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pravex_set_common_options(${name})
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
