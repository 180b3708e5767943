# cmake -DBUILD_DIR=<build folder> -DROOT=<folder> -P UnpackPackages.cmake: the Debian packages of that
# build (package_tests.BuildPackages puts them in <build folder>/packages) unpacked into ROOT as dpkg
# would install them under /, without root rights: what the end-to-end scenarios run.
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
foreach(package zep-utility kavro-wol)
    file(GLOB found ${BUILD_DIR}/packages/${package}_*.deb)
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one ${package}_*.deb in ${BUILD_DIR}/packages, found ${count}")
    endif()
    execute_process(COMMAND dpkg-deb -x ${found} ${ROOT} RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -x ${found}: ${error}")
    endif()
endforeach()
