# The tool's icon is drawn once, in package/icon/; every picture of it that a
# system needs is rendered from that drawing at build time, never kept beside
# it, so that the pictures cannot drift apart.
find_program(MWP_RSVG_CONVERT rsvg-convert REQUIRED)
set(MWP_ICON_DRAWING ${PROJECT_SOURCE_DIR}/package/icon/morvessan-widescreen-patch.svg)

# `output`: the drawing as a square PNG of `size` pixels.
function(mwp_icon_png size output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${MWP_RSVG_CONVERT} --width=${size} --height=${size} --output=${output}
            ${MWP_ICON_DRAWING}
    DEPENDS ${MWP_ICON_DRAWING}
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
endfunction()

# `output`: a Windows icon of the drawing at 16, 32, 48 and 256 pixels, the
# sizes that Explorer and the task bar pick from. The largest is kept as PNG,
# as Windows expects it.
function(mwp_icon_ico output)
  find_program(MWP_ICOTOOL icotool REQUIRED)
  get_filename_component(stem ${output} NAME_WE)
  set(pictures)
  foreach(size 16 32 48 256)
    set(picture ${CMAKE_CURRENT_BINARY_DIR}/${stem}-${size}.png)
    mwp_icon_png(${size} ${picture})
    list(APPEND pictures ${picture})
  endforeach()
  list(GET pictures 3 largest)
  list(REMOVE_AT pictures 3)
  add_custom_command(OUTPUT ${output}
    COMMAND ${MWP_ICOTOOL} --create --output=${output} ${pictures} --raw=${largest}
    DEPENDS ${pictures} ${largest}
    COMMENT "Making the Windows icon"
    VERBATIM)
endfunction()
