# A compiler cache, when the machine has one (./run setup installs ccache): a second build of the
# same sources, in this folder or in a clone elsewhere, takes its objects from the cache: ccache
# keys on paths relative to the source folder (CCACHE_BASEDIR) and leaves the build folder out of
# the key (CCACHE_NOHASHDIR); it caches compiles with precompiled headers only with the sloppiness
# below. A launcher given on the command line or in a preset wins.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(ZEP_CCACHE ccache)
    if(ZEP_CCACHE)
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true ${ZEP_CCACHE})
    endif()
endif()
