# The web build (emcc, the `web` preset): the libraries come from the prefix that
# scripts/web-deps.sh builds (build/web-prefix); they are given the desktop build's target names,
# so the areas' CMakeLists.txt link the same names on both.
set(IRONMANE_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-prefix" CACHE PATH
    "Prefix of the web build's libraries (scripts/web-deps.sh)")
set(IRONMANE_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH
    "Folder of index.html, index.js, index.wasm and index.data")
if(NOT EXISTS "${IRONMANE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${IRONMANE_WEB_PREFIX}: run scripts/web-deps.sh")
endif()
get_filename_component(_web_prefix "${IRONMANE_WEB_PREFIX}" REALPATH)

function(ironmane_web_library target lib)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # System headers: their warnings are not ours, and -Werror must not stop on them.
  target_include_directories(${target} SYSTEM INTERFACE "${_web_prefix}/include")
  if(lib)
    target_link_libraries(${target} INTERFACE "${_web_prefix}/lib/${lib}")
  endif()
endfunction()

ironmane_web_library(SQLite::SQLite3 libsqlite3.a)
ironmane_web_library(nlohmann_json::nlohmann_json "")
ironmane_web_library(glm::glm "")
ironmane_web_library(PkgConfig::SDL2 libSDL2.a)
# `#include <SDL.h>` must find SDL 2's header ahead of the SDL 1 headers emcc puts on every
# system include path, so this folder is an ordinary -I one.
target_compile_options(PkgConfig::SDL2 INTERFACE "-I${_web_prefix}/include/SDL2")
ironmane_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a)
ironmane_web_library(PkgConfig::GLES "")
ironmane_web_library(PkgConfig::EGL "")
# No threads in the browser build (see docs/web.md): the target stays empty, so nothing links
# -pthread, which would need cross-origin isolation headers from every host.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(Threads_FOUND TRUE)
set(IRONMANE_STB_INCLUDE "${_web_prefix}/include/stb")

# emcc's own C++ settings for every target: exceptions are off by default there.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Makes the program into the page: index.html, index.js, index.wasm and index.data (the content
# folder and the DejaVu fonts at the paths the desktop build reads them from).
function(ironmane_web_program target)
  set(_font_dir /usr/share/fonts/truetype/dejavu)
  set(_page "${CMAKE_SOURCE_DIR}/web")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                                             RUNTIME_OUTPUT_DIRECTORY "${IRONMANE_WEB_OUT}")
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sMINIFY_HTML=0 -lidbfs.js "SHELL:--js-library ${_page}/library.js"
    # SHELL: keeps CMake from folding the repeated --preload-file into one.
    "SHELL:--shell-file ${_page}/shell.html" "SHELL:--pre-js ${_page}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${_font_dir}/DejaVuSans.ttf@${_font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${_font_dir}/DejaVuSans-Bold.ttf@${_font_dir}/DejaVuSans-Bold.ttf")
  # emcc's JS optimiser needs acorn from Debian's node module folder, which this node does not
  # search by itself.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
               "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  # Relinks when the page or the content changes.
  file(GLOB_RECURSE _content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${_page}/shell.html" "${_page}/pre.js"
               "${_page}/library.js" ${_content})
endfunction()

# Nearly every source reaches nlohmann/json through engine/Registry.h; parsed once per target
# instead of once per file, the web build takes about half the time (it runs in every ./test).
function(ironmane_web_precompile)
  if(NOT IRONMANE_USE_PCH)
    return()
  endif()
  foreach(t ironmane_engine ironmane_kits ironmane_sdk ironmane_game ironmane_backend
            ironmane_real ironmane)
    if(TARGET ${t})
      target_precompile_headers(${t} PRIVATE <nlohmann/json.hpp> <glm/glm.hpp> <functional>
                                <map> <memory> <string> <unordered_map> <vector>)
    endif()
  endforeach()
endfunction()
