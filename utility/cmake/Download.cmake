# The update-information download (utility/update/InetFile) goes through libcurl.
find_package(CURL REQUIRED)
target_link_libraries(zep_app PRIVATE CURL::libcurl)
