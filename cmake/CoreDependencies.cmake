# System libraries the core links: libudev lists the serial ports and their descriptions; minizip
# reads firmware packages, zlib checks the CRC of what it read.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)
target_link_libraries(zep_core PUBLIC PkgConfig::LIBUDEV PkgConfig::MINIZIP ZLIB::ZLIB)
