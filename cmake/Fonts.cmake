# The type families the application offers are bundled beside the programs so that the
# application, the thumbnailer and the previewer style alike on any machine.
set(BW_FONT_CACHE "$ENV{BRELLONWICK_CACHE}")
if(NOT BW_FONT_CACHE)
  set(BW_FONT_CACHE "$ENV{HOME}/.cache/brellonwick")
endif()
set(BW_FONT_BUILD_DIR "${PROJECT_BINARY_DIR}/share/brellonwick/fonts")

file(GLOB BW_FETCHED_FONTS "${BW_FONT_CACHE}/fonts/*.ttf" "${BW_FONT_CACHE}/fonts/*.otf")
set(BW_SYSTEM_FONTS
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Italic.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-MediumItalic.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBoldItalic.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf
  /usr/share/fonts/opentype/inter/Inter-BoldItalic.otf
  /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf
  /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Italic.otf
  /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Bold.otf
  /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-BoldItalic.otf
  /usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf)

list(LENGTH BW_FETCHED_FONTS fetched_count)
if(fetched_count EQUAL 0)
  message(FATAL_ERROR "Gelasio, IBM Plex Mono and Courier Prime are missing from ${BW_FONT_CACHE}/fonts: run scripts/setup")
endif()
foreach(font IN LISTS BW_SYSTEM_FONTS)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Font ${font} is missing: run scripts/setup")
  endif()
endforeach()
# Emptied first: a font an earlier setup bundled and this one no longer does must not be registered.
file(REMOVE_RECURSE "${BW_FONT_BUILD_DIR}")
file(MAKE_DIRECTORY "${BW_FONT_BUILD_DIR}")
file(COPY ${BW_FETCHED_FONTS} ${BW_SYSTEM_FONTS} DESTINATION "${BW_FONT_BUILD_DIR}")
