# Unity build: each target's files are compiled a few at a time as one translation unit. A file
# compiled alone spent about a second loading the precompiled headers before reading a line of its
# own, and as long again on the project headers and inline code its neighbours share. Helpers in a
# file's anonymous namespace therefore need names of their own within the target (the compiler says
# so when two meet). The test suites batch their files the same way (tests/CMakeLists.txt).
set(ZEP_UNITY_BATCH 8 CACHE STRING "files of a program or library compiled together (1: one by one)")
if(ZEP_UNITY_BATCH GREATER 1)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZEP_UNITY_BATCH})
endif()
