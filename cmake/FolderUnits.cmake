# One translation unit per folder: every folder's .cpp files of a target are compiled together
# as one unit, so the headers and the templates they instantiate (JSON, GLM, GoogleTest, the standard
# library) are compiled once a folder instead of once a file. A build from scratch takes about
# half the CPU time it took file by file.
#
# The units are whole folders, never batches of a fixed size: a file-local name (in an anonymous
# namespace, or static) that two files of one folder both define fails to compile as soon as the
# second file is added, not later when another file shifts the batches. So a helper local to a
# file takes a name of its own within its folder.
#
# Left out of the units: files with their own compile options (CMake keeps them apart anyway),
# and files that a second target compiles again (the fuzz targets build some of the engine's and
# the game's sources themselves; in a unit of the library's archive they would be linked twice).
option(IRONMANE_FOLDER_UNITS "Compile each folder's sources as one unit (IRONMANE_FOLDER_UNITS=OFF: file by file)" ON)

function(_ironmane_targets_in dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    _ironmane_targets_in("${_sub}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The absolute paths of a target's C++ sources.
function(_ironmane_cxx_sources target out)
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_srcs ${target} SOURCES)
  set(_abs)
  foreach(_s ${_srcs})
    if(_s MATCHES "\\.cpp$" AND NOT _s MATCHES "^\\$<")
      get_filename_component(_p "${_s}" ABSOLUTE BASE_DIR "${_dir}")
      list(APPEND _abs "${_p}")
    endif()
  endforeach()
  set(${out} ${_abs} PARENT_SCOPE)
endfunction()

# Called once, after every target of the project exists.
function(ironmane_units_by_folder)
  if(NOT IRONMANE_FOLDER_UNITS)
    return()
  endif()
  _ironmane_targets_in("${CMAKE_SOURCE_DIR}" _all)
  set(_compiled)
  set(_twice)
  set(_targets)
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$")
      continue()
    endif()
    list(APPEND _targets ${_t})
    _ironmane_cxx_sources(${_t} _srcs)
    foreach(_s ${_srcs})
      if(_s IN_LIST _compiled)
        list(APPEND _twice "${_s}")
      else()
        list(APPEND _compiled "${_s}")
      endif()
    endforeach()
  endforeach()
  foreach(_t ${_targets})
    get_target_property(_dir ${_t} SOURCE_DIR)
    _ironmane_cxx_sources(${_t} _srcs)
    foreach(_s ${_srcs})
      if(_s IN_LIST _twice)
        continue()
      endif()
      get_filename_component(_folder "${_s}" DIRECTORY)
      file(RELATIVE_PATH _group "${CMAKE_SOURCE_DIR}" "${_folder}")
      string(MAKE_C_IDENTIFIER "folder_${_group}" _group)
      set_source_files_properties("${_s}" DIRECTORY "${_dir}" PROPERTIES UNITY_GROUP ${_group})
    endforeach()
    set_target_properties(${_t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes every file a unit includes for a header, and a class of a .cpp file with a member
    # or base from its anonymous namespace (a test fixture, the renderer's GPU state) for a type
    # that could be defined twice. In a unit that cannot happen; file by file the warning stays.
    target_compile_options(${_t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
