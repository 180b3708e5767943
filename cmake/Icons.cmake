# The icons drawn for this project live as SVG in resources/icons/; the build renders the PNG sizes
# desktops and the tray ask for with rsvg-convert (Debian librsvg2-bin), so no image tool is needed
# at run time and every size is drawn from the source, not scaled from another PNG.

set(ZEP_ICON_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/icons)
# The sizes of the freedesktop icon theme that desktops, menus and the tray look for.
set(ZEP_ICON_SIZES 16 22 24 32 48 64 128 256)

find_program(ZEP_RSVG_CONVERT rsvg-convert)
if(NOT ZEP_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert is missing: install librsvg2-bin (./run setup)")
endif()

# zep_render_icon(NAME OUTPUT_VARIABLE): renders resources/icons/NAME.svg in every size to
# <current build folder>/icons/NAME/<size>.png and sets OUTPUT_VARIABLE to the list of PNGs.
function(zep_render_icon name output_variable)
    set(source ${ZEP_ICON_SOURCE_DIR}/${name}.svg)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/icons/${name})
    set(outputs)
    foreach(size ${ZEP_ICON_SIZES})
        set(output ${folder}/${size}.png)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${ZEP_RSVG_CONVERT} --width ${size} --height ${size} --output ${output} ${source}
            DEPENDS ${source}
            COMMENT "Icon ${name} ${size}x${size}"
            VERBATIM)
        list(APPEND outputs ${output})
    endforeach()
    set(${output_variable} ${outputs} PARENT_SCOPE)
endfunction()

# zep_embed_icons(TARGET NAME...): compiles the rendered sizes of each icon into TARGET as the Qt
# resources ":/icons/NAME/<size>.png"; ProjectIcon(NAME) (common/qt/ProjectIcon.h) loads them.
function(zep_embed_icons target)
    foreach(name ${ARGN})
        zep_render_icon(${name} pngs)
        foreach(png ${pngs})
            get_filename_component(file ${png} NAME)
            set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${name}/${file})
        endforeach()
        qt_add_resources(${target} "icon_${name}" PREFIX /icons FILES ${pngs})
    endforeach()
endfunction()
