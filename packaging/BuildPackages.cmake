# cmake -DBUILD_DIR=<build folder> -P BuildPackages.cmake: the Debian packages of that build into
# <build folder>/packages, without packages of an earlier version left beside them.
file(GLOB old_packages ${BUILD_DIR}/packages/*.deb)
if(old_packages)
    file(REMOVE ${old_packages})
endif()
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${BUILD_DIR}/packages
    RESULT_VARIABLE result)
file(REMOVE_RECURSE ${BUILD_DIR}/packages/_CPack_Packages)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${result})")
endif()
