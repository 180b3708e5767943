# The embedded user-interface font and the language files of the utility.

zep_embed_font(zep_app)

# Language files land beside the program as language/utility/*.ini; installed, in share/zep.
file(GLOB zep_language_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/language/utility/*.ini)
set(zep_language_outputs)
foreach(source ${zep_language_sources})
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_BINARY_DIR}/bin/language/utility/${name})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
        DEPENDS ${source}
        COMMENT "Language file ${name}")
    list(APPEND zep_language_outputs ${output})
endforeach()
add_custom_target(zep_language_files ALL DEPENDS ${zep_language_outputs})
add_dependencies(zep_app zep_language_files)
install(FILES ${zep_language_sources} DESTINATION ${ZEP_INSTALL_RESOURCE_DIR}/language/utility COMPONENT utility)
