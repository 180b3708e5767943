# Read-only protocol files shipped with the program (projector and external-protocol documents in
# resources/protocol, none yet): beside the program as protocol/ in a build, in share/zep/protocol
# installed, where ShippedProtocolFolder() (common/DataPaths.h) finds them.
file(GLOB zep_protocol_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/protocol/*)
if(zep_protocol_sources)
    zep_resource_files(zep_app protocol ${zep_protocol_sources})
endif()
