# One warning set for every target of the project.
function(zep_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
        -Wunused -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
    if(ZEP_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
