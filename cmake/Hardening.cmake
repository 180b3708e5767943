# The hardening Debian builds its packages with (dpkg-buildflags' hardening=+all): fortified libc
# calls, stack protector, and a read-only GOT bound at start-up. Every target gets it, so the tests
# run the code that ships. Fortification needs optimisation and does not go with the sanitizers.
add_compile_options(-fstack-protector-strong)
add_link_options(-Wl,-z,relro -Wl,-z,now)
if(ZEP_SANITIZE STREQUAL "" AND NOT ZEP_FUZZ)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
