# System libraries the core links: libudev lists the serial ports and their descriptions.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
target_link_libraries(zep_core PUBLIC PkgConfig::LIBUDEV)
