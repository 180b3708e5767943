# The embedded user-interface font and the language files of the utility.

zep_embed_font(zep_app)

# Language files land beside the program as language/utility/*.ini; installed, in share/zep.
file(GLOB zep_language_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/language/utility/*.ini)
zep_resource_files(zep_app language/utility ${zep_language_sources})
