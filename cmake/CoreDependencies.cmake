# System libraries the core links: libudev lists the serial ports and their descriptions; minizip
# (with zlib) reads firmware packages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(zep_core PUBLIC PkgConfig::LIBUDEV PkgConfig::MINIZIP)
