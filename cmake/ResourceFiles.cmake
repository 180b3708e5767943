# zep_resource_files(TARGET SUBFOLDER SOURCE...): files of resources/ that land beside the programs
# as bin/SUBFOLDER (the build runs from there) and are installed in share/zep/SUBFOLDER, copied
# again whenever one changes; TARGET is built after them.
function(zep_resource_files target subfolder)
    set(outputs)
    foreach(source ${ARGN})
        get_filename_component(name ${source} NAME)
        set(output ${CMAKE_BINARY_DIR}/bin/${subfolder}/${name})
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
            DEPENDS ${source}
            COMMENT "${subfolder}/${name}")
        list(APPEND outputs ${output})
    endforeach()
    string(MAKE_C_IDENTIFIER "zep_files_${subfolder}" files_target)
    add_custom_target(${files_target} ALL DEPENDS ${outputs})
    add_dependencies(${target} ${files_target})
    install(FILES ${ARGN} DESTINATION ${ZEP_INSTALL_RESOURCE_DIR}/${subfolder} COMPONENT utility)
endfunction()
