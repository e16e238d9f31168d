find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Concurrent Svg Pdf Test DBus)
# The writing timer's alarm; the editor's live video, sound and PDF views.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia PdfWidgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark-gfm)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
# The bundled fonts are added as a folder, through fontconfig's cache of it.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The video probe reads container headers only; the tests also encode the videos they probe.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavutil)
pkg_check_modules(LIBAVCODEC REQUIRED IMPORTED_TARGET libavcodec)
# Video stills for exports are decoded with libavcodec and scaled with libswscale.
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)

# The extensions library has no pkg-config file of its own.
find_library(CMARK_EXTENSIONS_LIBRARY NAMES cmark-gfm-extensions REQUIRED)
add_library(bw_cmark INTERFACE)
target_link_libraries(bw_cmark INTERFACE PkgConfig::CMARK ${CMARK_EXTENSIONS_LIBRARY})
