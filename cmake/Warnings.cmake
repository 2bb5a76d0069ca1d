# Applied to every target of the project through ironmane_options.
add_library(ironmane_options INTERFACE)
target_compile_options(ironmane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(IRONMANE_WERROR)
  target_compile_options(ironmane_options INTERFACE -Werror)
endif()
# Most files read the JSON, GLM and standard headers through the registry: parsed once a target
# instead of once a file, which takes a good part off a build file by file. A build of one unit
# per folder (cmake/FolderUnits.cmake) parses them once a folder already; there a precompiled
# header costs more than it saves, so it is only used with IRONMANE_FOLDER_UNITS=OFF.
option(IRONMANE_PCH "Precompile the library headers most files include (file-by-file builds)" ON)
set(IRONMANE_USE_PCH OFF)
if(IRONMANE_PCH AND NOT IRONMANE_FOLDER_UNITS)
  set(IRONMANE_USE_PCH ON)
endif()
if(IRONMANE_USE_PCH AND NOT EMSCRIPTEN)
  target_precompile_headers(ironmane_options INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:<nlohmann/json.hpp>>" "$<$<COMPILE_LANGUAGE:CXX>:<glm/glm.hpp>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<glm/gtc/quaternion.hpp>>" "$<$<COMPILE_LANGUAGE:CXX>:<string>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<vector>>" "$<$<COMPILE_LANGUAGE:CXX>:<functional>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<map>>" "$<$<COMPILE_LANGUAGE:CXX>:<memory>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<algorithm>>")
endif()
if(IRONMANE_SANITIZE)
  target_compile_options(ironmane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ironmane_options INTERFACE -fsanitize=address,undefined)
  # Linked at a fixed address: the sanitizers' data for the whole game holds about two million
  # pointers, which a position-independent program relocates at every start, a tenth of a second
  # for each of the hundreds of test processes. The release build stays position-independent.
  target_link_options(ironmane_options INTERFACE -no-pie)
  # The runtime's defaults for every sanitized program, tests and game alike.
  target_sources(ironmane_options INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_SOURCE_DIR}/cmake/SanitizerDefaults.cpp>")
endif()
# lld (scripts/deps.sh installs it) links a test program holding the whole game in about a
# third of GNU ld's time; without it the default linker does the same job.
if(NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld IRONMANE_HAVE_LLD)
  if(IRONMANE_HAVE_LLD)
    target_link_options(ironmane_options INTERFACE -fuse-ld=lld)
  endif()
endif()

# Adds a GoogleTest binary made of every .cpp in DIR, registered test by test with CTest.
function(ironmane_test_binary name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  # Object libraries do not pass their objects on: a test of game code links the kits' objects
  # itself, as the game does.
  set(_libs ${ARGN})
  if("ironmane_game" IN_LIST _libs AND TARGET ironmane_kits)
    list(APPEND _libs ironmane_kits)
  endif()
  target_link_libraries(${name} PRIVATE ${_libs} GTest::gtest GTest::gmock GTest::gtest_main ironmane_options)
  target_compile_definitions(${name} PRIVATE IRONMANE_CONTENT_DIR="${IRONMANE_CONTENT_DIR}")
  if(IRONMANE_USE_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
