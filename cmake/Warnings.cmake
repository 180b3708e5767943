# One warning set for every target of the project.
function(zep_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
        -Wunused -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
    # GCC 12 reports out-of-bounds accesses inside libstdc++'s vector::insert at -O2 that cannot
    # happen (a known false positive of that release); the sanitizer builds check bounds for real.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
    if(ZEP_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
