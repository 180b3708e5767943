# The update-information download (utility/update/UpdateInfoDownload) goes through libcurl.
find_package(CURL REQUIRED)
target_link_libraries(zep_app PRIVATE CURL::libcurl)
