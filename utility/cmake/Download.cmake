# The update-information download (utility/update/UpdateInfoDownload) goes through libcurl, opened
# when the first download starts: only its header is needed to build.
find_package(CURL REQUIRED)
target_include_directories(zep_app PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(zep_app PRIVATE ${CMAKE_DL_LIBS})
