# Installing Verbora, laid out as Debian's games policy has it (paths below PREFIX;
# each directory is a cache variable, so another layout is one -D away):
#
#   games/verbora                       launcher: runs lexigame in the player's game directory
#   lib/games/verbora/                  lexigame, drvload, drvunload, verbora-words, sbfmdrv.com
#   share/games/verbora/                word lists, pictures, songs
#   share/applications/ID.desktop, share/metainfo/ID.metainfo.xml,
#   share/icons/hicolor/NxN/apps/ID.png, share/icons/hicolor/scalable/apps/ID.svg
#   share/man/man6/                     manual pages
#   share/doc/verbora/                  playing guide, licence, notices
#
# The driver tools are reached in the player's game directory (the launcher
# links them there) or by their full path; no generic names go on PATH.
set(VERBORA_INSTALL_BINDIR games CACHE STRING "Where the verbora launcher goes, below the prefix")
set(VERBORA_PROGRAMS_DIR lib/games/verbora CACHE STRING "Where the programs go, below the prefix")
set(VERBORA_DATA_DIR share/games/verbora CACHE STRING "Where the game data goes, below the prefix")
set(VERBORA_DOC_DIR share/doc/verbora CACHE STRING "Where the documents go, below the prefix")
option(VERBORA_INSTALL_LICENSE "Install LICENSE into the document directory" ON)
set(VERBORA_APP_ID org.verbora.Verbora)
set(VERBORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VERBORA_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VERBORA_STAGE_DIR})

# --- programs and data ------------------------------------------------------------------------
install(TARGETS lexigame drvload drvunload verbora-words sbfmdrv RUNTIME DESTINATION ${VERBORA_PROGRAMS_DIR})

# The game's file names are fixed: eight word lists, four pictures, three songs.
set(verbora_data_files)
foreach(file f3.001 f41.001 f42.001 f43.001 f44.001 f45.001 f5.001 f6.001
    neon2.pic voc0.pic voc1.pic cross.pcx voc1.cmf voc2.cmf voc3.cmf)
  list(APPEND verbora_data_files ${VERBORA_GAME_DIR}/${file})
endforeach()
install(FILES ${verbora_data_files} DESTINATION ${VERBORA_DATA_DIR})

# The launcher finds the programs and the data relative to its own place.
file(RELATIVE_PATH VERBORA_BIN_TO_PROGRAMS /prefix/${VERBORA_INSTALL_BINDIR}
  /prefix/${VERBORA_PROGRAMS_DIR})
file(RELATIVE_PATH VERBORA_BIN_TO_DATA /prefix/${VERBORA_INSTALL_BINDIR} /prefix/${VERBORA_DATA_DIR})
set(VERBORA_VERSION ${PROJECT_VERSION})
configure_file(${VERBORA_PACKAGING_DIR}/verbora.in ${VERBORA_STAGE_DIR}/verbora @ONLY)
install(PROGRAMS ${VERBORA_STAGE_DIR}/verbora DESTINATION ${VERBORA_INSTALL_BINDIR})

# --- desktop entry, AppStream metainfo and icons ---------------------------------------------
# The icon is the neon "Ve" of the title picture, cut out and scaled; the "r"
# after it and the line below are blanked, so the lettering sits inside the square.
add_executable(iconmake ${VERBORA_PACKAGING_DIR}/iconmake.cpp)
target_link_libraries(iconmake PRIVATE verbora_pictures verbora_platform PkgConfig::PNG)
set(VERBORA_ICON_CUT 72 51 180 239 205)  # iconmake LEFT TOP SIDE CLEARX CLEARY
set(VERBORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_outputs)
foreach(size ${VERBORA_ICON_SIZES})
  set(icon ${VERBORA_STAGE_DIR}/icons/${size}x${size}/${VERBORA_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VERBORA_STAGE_DIR}/icons/${size}x${size}
    COMMAND iconmake ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_ICON_CUT} ${size} ${icon}
    DEPENDS iconmake ${VERBORA_GAME_DIR}/neon2.pic pictures
    COMMENT "Making the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_outputs ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
# The scalable icon: the same square in the picture's own pixels.
set(icon ${VERBORA_STAGE_DIR}/icons/scalable/${VERBORA_APP_ID}.svg)
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VERBORA_STAGE_DIR}/icons/scalable
  COMMAND iconmake ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_ICON_CUT} 256 ${icon}
  DEPENDS iconmake ${VERBORA_GAME_DIR}/neon2.pic pictures
  COMMENT "Making the scalable icon"
  VERBATIM)
list(APPEND icon_outputs ${icon})
install(FILES ${icon} DESTINATION share/icons/hicolor/scalable/apps)
add_custom_target(verbora_icons ALL DEPENDS ${icon_outputs})

# The same icon, 64 px, compiled into lexigame for its window.
set(VERBORA_WINDOW_ICON_SIDE 64)
set(window_icon ${VERBORA_STAGE_DIR}/window_icon.inc)
add_custom_command(OUTPUT ${window_icon}
  COMMAND iconmake ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_ICON_CUT} ${VERBORA_WINDOW_ICON_SIDE}
    ${window_icon}
  DEPENDS iconmake ${VERBORA_GAME_DIR}/neon2.pic pictures
  COMMENT "Making the window icon"
  VERBATIM)
add_custom_target(verbora_window_icon DEPENDS ${window_icon})
add_dependencies(lexigame verbora_window_icon)
target_include_directories(lexigame PRIVATE ${VERBORA_STAGE_DIR})
target_compile_definitions(lexigame PRIVATE VERBORA_WINDOW_ICON_SIDE=${VERBORA_WINDOW_ICON_SIDE})
install(FILES ${VERBORA_PACKAGING_DIR}/${VERBORA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${VERBORA_PACKAGING_DIR}/${VERBORA_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# --- manual pages, compressed as Debian keeps them --------------------------------------------
set(man_outputs)
foreach(page verbora.6 lexigame.6 drvload.6 drvunload.6 verbora-words.6 sbfmdrv.com.6)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(output ${VERBORA_STAGE_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VERBORA_STAGE_DIR}/man
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing manual page ${page}"
    VERBATIM)
  list(APPEND man_outputs ${output})
  install(FILES ${output} DESTINATION share/man/man${section})
endforeach()
add_custom_target(verbora_manuals ALL DEPENDS ${man_outputs})

# --- documents --------------------------------------------------------------------------------
# The Debian package holds the licence in its copyright file instead.
install(FILES ${CMAKE_SOURCE_DIR}/docs/playing.md ${CMAKE_SOURCE_DIR}/docs/word-lists.md
  ${CMAKE_SOURCE_DIR}/NOTICE-hershey.txt
  DESTINATION ${VERBORA_DOC_DIR})
file(GLOB verbora_screenshots ${CMAKE_SOURCE_DIR}/docs/screenshots/*.png)
install(FILES ${verbora_screenshots} DESTINATION ${VERBORA_DOC_DIR}/screenshots)
if(VERBORA_INSTALL_LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${VERBORA_DOC_DIR})
endif()

# --- the install test -------------------------------------------------------------------------
if(VERBORA_TESTS)
  add_test(NAME install.tree_and_launcher
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
    ${CMAKE_COMMAND})
  set_tests_properties(install.tree_and_launcher PROPERTIES TIMEOUT 120)
  add_test(NAME install.keeps_own_word_list
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/own_word_list_test.sh ${CMAKE_COMMAND}
    ${CMAKE_SOURCE_DIR}/assets/copy_word_list.cmake)
  # The README's commands without a package configure on a machine that has
  # no Google Benchmark.
  add_test(NAME install.configures_without_benchmark
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/no_benchmark_test.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/configure-without-benchmark ${CMAKE_COMMAND})
  set_tests_properties(install.configures_without_benchmark PROPERTIES TIMEOUT 120)
  # The Debian package from the committed tree: upstream tarball, source and
  # binary packages, lintian, install, upgrade, removal and the autopkgtest
  # (about a minute and a half on two cores; its build runs two jobs).
  add_test(NAME packaging.debian_package
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/packaging/package_test.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(packaging.debian_package PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77
    PROCESSORS 2)
  # The metainfo, the desktop entry and the copyright file's notice.
  add_test(NAME packaging.metadata
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/packaging/metadata_test.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(packaging.metadata PROPERTIES TIMEOUT 60)
endif()

# The same icon at the sides a web app's manifest asks for, for the browser
# build's site (scripts/build-web copies them).
set(web_icon_outputs)
foreach(size 192 512)
  set(icon ${VERBORA_STAGE_DIR}/web/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VERBORA_STAGE_DIR}/web
    COMMAND iconmake ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_ICON_CUT} ${size} ${icon}
    DEPENDS iconmake ${VERBORA_GAME_DIR}/neon2.pic pictures
    COMMENT "Making the ${size}x${size} icon of the browser build"
    VERBATIM)
  list(APPEND web_icon_outputs ${icon})
endforeach()
add_custom_target(verbora_web_icons DEPENDS ${web_icon_outputs})
