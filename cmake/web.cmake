# The web platform, built by emscripten: the editor as a page for the
# browser (web/), the other programs and the unit tests as scripts for
# node. Included by the top CMakeLists.txt when DM_PLATFORM is web.

# Exceptions are off by default there, and a usage error would end the run
# in a crash instead of its report.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# Every program but the page's editor (its target has DM_WEB_PAGE set) runs
# under node: the machine's files through node (the host of
# src/core/files/web_node_host.js, and NODERAWFS for what the tests do
# themselves), its exit status the process's.
set(dm_for_node "$<NOT:$<BOOL:$<TARGET_PROPERTY:DM_WEB_PAGE>>>")
add_link_options(
  "$<${dm_for_node}:-sENVIRONMENT=node>"
  "$<${dm_for_node}:-sNODERAWFS=1>"
  "$<${dm_for_node}:-sFILESYSTEM=1>"
  "$<${dm_for_node}:-sEXIT_RUNTIME=1>"
  "$<${dm_for_node}:SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/core/files/web_node_host.js>")

# Debian's header-only libraries, each seen through a folder that holds it
# alone: the folder of all the system's headers would hide emscripten's C
# library. find_package finds them through the config files written here.
set(dm_debian_headers ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${dm_debian_headers})
foreach(package IN ITEMS "nlohmann_json:nlohmann" "tomlplusplus:toml++")
  string(REPLACE ":" ";" parts "${package}")
  list(GET parts 0 name)
  list(GET parts 1 folder)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: bash scripts/deps.sh --web installs it")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${dm_debian_headers}/${folder} SYMBOLIC)
  set(config_folder ${CMAKE_BINARY_DIR}/debian-packages/${name})
  file(WRITE ${config_folder}/${name}Config.cmake "\
if(NOT TARGET ${name}::${name})
  add_library(${name}::${name} INTERFACE IMPORTED)
  set_target_properties(${name}::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${dm_debian_headers})
endif()
")
  set(${name}_DIR ${config_folder} CACHE PATH "The web build's config of ${name}" FORCE)
endforeach()

# The programs link the scripts above and the JavaScript libraries of the
# core and the terminal (--js-library): a change of one links them again.
set(DM_WEB_SCRIPTS
  ${PROJECT_SOURCE_DIR}/src/core/files/web_node_host.js
  ${PROJECT_SOURCE_DIR}/src/core/files/web_host_calls.js
  ${PROJECT_SOURCE_DIR}/src/terminal/console/web_console_calls.js)
function(dm_web_link_depends directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${DM_WEB_SCRIPTS})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    dm_web_link_depends(${subdirectory})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dm_web_link_depends ${PROJECT_SOURCE_DIR})
