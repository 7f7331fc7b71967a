# kit_tool(NAME [SOURCES ...] LIBS ...): one tool of the kit, built from its
# folder's main.cpp over the layers it uses. The sources that only this tool
# needs, if any, form the library NAME_parts, which its tests link too.
function(kit_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} main.cpp ${KIT_WINDOWS_MANIFEST})
  if(T_SOURCES)
    add_library(${name}_parts STATIC ${T_SOURCES})
    target_link_libraries(${name}_parts PUBLIC ${T_LIBS})
    target_link_libraries(${name} PRIVATE ${name}_parts)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE KIT_VERSION="${PROJECT_VERSION}")
  # The C++ runtime linked in: a tool starts in about two milliseconds less
  # (no shared libstdc++ to load and relocate), which counts when a build runs
  # it for every picture, and it runs wherever the C library does.
  if(KIT_STATIC_RUNTIME)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
