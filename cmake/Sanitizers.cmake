# ZEP_SANITIZE=address builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# ZEP_SANITIZE=thread with ThreadSanitizer. Both at -O1 with assertions and line tables: -g1 is all
# a sanitizer's stack trace needs, and full debug information makes GCC track variables through the
# large test bodies (a third longer for the largest test files). CI builds and runs every test under
# both; the debug preset is the one to step through. GCC's maybe-uninitialized
# analysis reports false positives inside the standard library's std::function and std::regex when
# the sanitizers instrument them; the default build keeps the warning.
if(ZEP_SANITIZE STREQUAL "address" OR ZEP_SANITIZE STREQUAL "thread")
    add_compile_options(-Wno-maybe-uninitialized -g1)
endif()
if(ZEP_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(ZEP_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=thread)
elseif(NOT ZEP_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZEP_SANITIZE must be empty, address or thread")
endif()

if(ZEP_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
