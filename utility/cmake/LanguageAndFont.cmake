# The embedded user-interface font and the language files of the utility.

# NanumGothicCoding (Debian fonts-nanum) compiled into the program; installed for the process at start.
set(zep_embedded_font /usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf)
if(NOT EXISTS ${zep_embedded_font})
    message(FATAL_ERROR "${zep_embedded_font} is missing: install fonts-nanum (./run setup)")
endif()
set_source_files_properties(${zep_embedded_font} PROPERTIES QT_RESOURCE_ALIAS NanumGothicCoding.ttf)
qt_add_resources(zep_app zep_embedded_font PREFIX /fonts FILES ${zep_embedded_font})

# Whether a face is already installed is asked of fontconfig where there is one: it knows the
# face's names in every language.
if(UNIX AND NOT APPLE)
    find_package(Fontconfig REQUIRED)
    target_link_libraries(zep_app PRIVATE Fontconfig::Fontconfig)
    target_compile_definitions(zep_app PRIVATE ZEP_HAVE_FONTCONFIG)
endif()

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
