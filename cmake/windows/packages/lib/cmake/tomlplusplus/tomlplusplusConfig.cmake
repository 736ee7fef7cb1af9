# toml++ of the build machine (libtomlplusplus-dev) as headers alone, for
# the cross build: DM_TOML_HEADER_ONLY compiles it into the tool.
if(NOT TARGET tomlplusplus::tomlplusplus)
  include(${CMAKE_CURRENT_LIST_DIR}/../../../header_links.cmake)
  dm_host_headers(tomlplusplus::tomlplusplus toml++)
endif()
