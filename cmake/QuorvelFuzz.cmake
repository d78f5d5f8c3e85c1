# Fuzz targets: one per reader of bytes from outside the program.
#
#   qvl_add_fuzz_target(<name> SOURCES <file>... [DEPS <library>...])
#
# Each source defines its entry with QVL_FUZZ_TARGET(<name>) (fuzz/fuzz_target.h).
# With QVL_FUZZ=ON (clang) every call makes a libFuzzer program
# `qvl_fuzz_<name>`; scripts/fuzz.sh runs it. In the ordinary test build the
# entries of all targets go into one test program, qvl_fuzz_replay_tests,
# which feeds each target every file under tests/fuzz/<name>/ (its seeds and
# the inputs of past crashes), so CI checks them without clang.

set(QVL_FUZZ_SUPPORT_SOURCES
  ${PROJECT_SOURCE_DIR}/fuzz/fuzz_target.h
  ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.cpp)

if(QVL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QVL_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library is instrumented for coverage; only the fuzz programs link
  # libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(qvl_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "qvl_add_fuzz_target(${name}): no SOURCES")
  endif()
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE source)
    list(APPEND sources ${source})
  endforeach()

  if(QVL_FUZZ)
    add_executable(qvl_fuzz_${name} ${sources} ${QVL_FUZZ_SUPPORT_SOURCES})
    _qvl_common(qvl_fuzz_${name})
    target_include_directories(qvl_fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_compile_definitions(qvl_fuzz_${name} PRIVATE QVL_FUZZ_BUILD=1)
    target_link_options(qvl_fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(qvl_fuzz_${name} PRIVATE ${ARG_DEPS})
    set_target_properties(qvl_fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  elseif(QVL_BUILD_TESTS)
    get_property(known GLOBAL PROPERTY QVL_FUZZ_TARGETS)
    if(name IN_LIST known)
      message(FATAL_ERROR "qvl_add_fuzz_target(${name}): defined twice")
    endif()
    set_property(GLOBAL APPEND PROPERTY QVL_FUZZ_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY QVL_FUZZ_SOURCES ${sources})
    set_property(GLOBAL APPEND PROPERTY QVL_FUZZ_DEPS ${ARG_DEPS})
    get_property(scheduled GLOBAL PROPERTY QVL_FUZZ_REPLAY_SCHEDULED)
    if(NOT scheduled)
      set_property(GLOBAL PROPERTY QVL_FUZZ_REPLAY_SCHEDULED TRUE)
      # The replay program is made once all targets are known.
      cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _qvl_add_fuzz_replay_test)
    endif()
  endif()
endfunction()

function(_qvl_add_fuzz_replay_test)
  get_property(names GLOBAL PROPERTY QVL_FUZZ_TARGETS)
  get_property(sources GLOBAL PROPERTY QVL_FUZZ_SOURCES)
  get_property(deps GLOBAL PROPERTY QVL_FUZZ_DEPS)
  list(REMOVE_DUPLICATES deps)

  set(declarations "")
  set(entries "")
  foreach(name IN LISTS names)
    string(APPEND declarations "int qvlFuzz_${name}(const std::uint8_t* data, std::size_t size);\n")
    string(APPEND entries "    {\"${name}\", &qvlFuzz_${name}},\n")
  endforeach()
  set(registry ${CMAKE_BINARY_DIR}/fuzz/fuzz_registry.cpp)
  file(CONFIGURE OUTPUT ${registry} CONTENT
"// Made by cmake/QuorvelFuzz.cmake from the qvl_add_fuzz_target calls.
#include \"fuzz/fuzz_replay.h\"

@declarations@
namespace qvl::fuzz {

const std::vector<Target>& registeredTargets()
{
    static const std::vector<Target> targets{
@entries@    };
    return targets;
}

} // namespace qvl::fuzz
" @ONLY)

  qvl_add_test(qvl_fuzz_replay_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/fuzz_replay.h ${PROJECT_SOURCE_DIR}/fuzz/fuzz_replay_test.cpp
    ${registry} ${sources} ${QVL_FUZZ_SUPPORT_SOURCES}
    DEPS ${deps})
  target_include_directories(qvl_fuzz_replay_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(qvl_fuzz_replay_tests PRIVATE QVL_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/fuzz"
    QVL_FUZZ_DICT_DIR="${PROJECT_SOURCE_DIR}/fuzz")
endfunction()
