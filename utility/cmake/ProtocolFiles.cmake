# Read-only protocol files shipped with the program (projector and external-protocol documents in
# resources/protocol, none yet): beside the program as protocol/ in a build, in share/zep/protocol
# installed, where ShippedProtocolFolder() (common/DataPaths.h) finds them.
file(GLOB zep_protocol_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/protocol/*)
if(zep_protocol_sources)
    set(zep_protocol_outputs)
    foreach(source ${zep_protocol_sources})
        get_filename_component(name ${source} NAME)
        set(output ${CMAKE_BINARY_DIR}/bin/protocol/${name})
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
            DEPENDS ${source}
            COMMENT "Protocol file ${name}")
        list(APPEND zep_protocol_outputs ${output})
    endforeach()
    add_custom_target(zep_protocol_files ALL DEPENDS ${zep_protocol_outputs})
    add_dependencies(zep_app zep_protocol_files)
    install(FILES ${zep_protocol_sources} DESTINATION ${ZEP_INSTALL_RESOURCE_DIR}/protocol COMPONENT utility)
endif()
