# nlohmann/json of the build machine (nlohmann-json3-dev), for the cross build.
if(NOT TARGET nlohmann_json::nlohmann_json)
  include(${CMAKE_CURRENT_LIST_DIR}/../../../header_links.cmake)
  dm_host_headers(nlohmann_json::nlohmann_json nlohmann)
endif()
