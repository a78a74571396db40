# The fonts the library draws with (platform/render/font_catalog.cpp), from
# Debian's fonts-dejavu-core. The Windows build copies them beside
# Kavrelin.dll, where the library loads them privately at first use
# (platform/render/shipped_fonts_win32.cpp); the Windows zip carries them
# there too. The Debian package depends on fonts-dejavu-core instead.
set(KAVRELIN_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(KAVRELIN_SHIPPED_FONTS
  DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf
  DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSerif-Italic.ttf DejaVuSerif-BoldItalic.ttf
  DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DejaVuSansMono-Oblique.ttf
  DejaVuSansMono-BoldOblique.ttf)
list(TRANSFORM KAVRELIN_SHIPPED_FONTS PREPEND "${KAVRELIN_FONT_DIR}/"
     OUTPUT_VARIABLE KAVRELIN_SHIPPED_FONT_FILES)

# kavrelin_copy_fonts_beside(target): after each build of target, the fonts
# are in its output folder.
function(kavrelin_copy_fonts_beside target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KAVRELIN_SHIPPED_FONT_FILES}
            "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()
