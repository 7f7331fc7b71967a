# The header-only libraries the kit builds with, from Debian's packages:
# toml++ (libtomlplusplus-dev), CLI11 (libcli11-dev) and nlohmann's JSON
# (nlohmann-json3-dev), each as an interface target. A cross-compiled build
# takes the same headers from the build machine, through a folder that
# holds only them (the machine's /usr/include as a whole would bring its C
# library along).
function(kit_header_library target header package)
  get_filename_component(top ${header} DIRECTORY)
  if(CMAKE_CROSSCOMPILING)
    find_path(${target}_HOST_DIR ${header} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    set(found ${${target}_HOST_DIR})
    if(found)
      set(dir ${CMAKE_BINARY_DIR}/host-headers/${target})
      file(MAKE_DIRECTORY ${dir})
      if(NOT EXISTS ${dir}/${top})
        file(CREATE_LINK ${found}/${top} ${dir}/${top} SYMBOLIC)
      endif()
      set(found ${dir})
    endif()
  else()
    find_path(${target}_DIR ${header})
    set(found ${${target}_DIR})
  endif()
  if(NOT found)
    message(FATAL_ERROR "${header} not found: install ${package}")
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${found})
endfunction()

kit_header_library(kit_toml toml++/toml.h libtomlplusplus-dev)
kit_header_library(kit_cli CLI/CLI.hpp libcli11-dev)
kit_header_library(kit_json nlohmann/json.hpp nlohmann-json3-dev)

# toml++ is compiled in one file of gfxbuild's (toml_library.cpp); the others
# see its declarations only.
target_compile_definitions(kit_toml INTERFACE TOML_HEADER_ONLY=0)
