# Installing Verbora, and the Debian package.
#
#   PREFIX/bin/verbora                  launcher: runs lexigame in the player's game directory
#   PREFIX/bin/{drvload,drvunload,sbfmdrv.com}   links to the programs below
#   PREFIX/lib/verbora/                 lexigame, drvload, drvunload, sbfmdrv.com
#   PREFIX/share/games/verbora/         word lists, pictures, songs
#   PREFIX/share/applications/verbora.desktop, share/icons/hicolor/*/apps/verbora.png
#   PREFIX/share/man/man1, man6         manual pages
#   PREFIX/share/doc/verbora/           playing guide, notices, copyright
set(VERBORA_PROGRAMS_DIR lib/verbora)
set(VERBORA_DATA_DIR share/games/verbora)
set(VERBORA_DOC_DIR share/doc/verbora)
set(VERBORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VERBORA_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VERBORA_STAGE_DIR})

# --- programs and data ------------------------------------------------------------------------
install(TARGETS lexigame drvload drvunload sbfmdrv RUNTIME DESTINATION ${VERBORA_PROGRAMS_DIR})

# The game's file names are fixed: eight word lists, four pictures, three songs.
set(verbora_data_files)
foreach(file f3.001 f41.001 f42.001 f43.001 f44.001 f45.001 f5.001 f6.001
    neon2.pic voc0.pic voc1.pic cross.pcx voc1.cmf voc2.cmf voc3.cmf)
  list(APPEND verbora_data_files ${VERBORA_GAME_DIR}/${file})
endforeach()
install(FILES ${verbora_data_files} DESTINATION ${VERBORA_DATA_DIR})

# The launcher finds the programs and the data relative to its own place.
file(RELATIVE_PATH VERBORA_BIN_TO_PROGRAMS /prefix/bin /prefix/${VERBORA_PROGRAMS_DIR})
file(RELATIVE_PATH VERBORA_BIN_TO_DATA /prefix/bin /prefix/${VERBORA_DATA_DIR})
configure_file(${VERBORA_PACKAGING_DIR}/verbora.in ${VERBORA_STAGE_DIR}/verbora @ONLY)
install(PROGRAMS ${VERBORA_STAGE_DIR}/verbora DESTINATION bin)

# The driver tools are commands of their own; drvload finds sbfmdrv.com through PATH.
foreach(program drvload drvunload sbfmdrv.com)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${VERBORA_BIN_TO_PROGRAMS}/${program}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")
endforeach()

# --- desktop entry and icon -------------------------------------------------------------------
# The icon is the neon "Ve" of the title picture, cut out and scaled.
add_executable(iconmake ${VERBORA_PACKAGING_DIR}/iconmake.cpp)
target_link_libraries(iconmake PRIVATE verbora_pictures verbora_platform PkgConfig::PNG)
set(VERBORA_ICON_SQUARE 74 48 164)
set(VERBORA_ICON_SIZES 32 48 64 128 256)
set(icon_outputs)
foreach(size ${VERBORA_ICON_SIZES})
  set(icon ${VERBORA_STAGE_DIR}/icons/${size}x${size}/verbora.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VERBORA_STAGE_DIR}/icons/${size}x${size}
    COMMAND iconmake ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_ICON_SQUARE} ${size} ${icon}
    DEPENDS iconmake ${VERBORA_GAME_DIR}/neon2.pic pictures
    COMMENT "Making the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_outputs ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(verbora_icons ALL DEPENDS ${icon_outputs})
install(FILES ${VERBORA_PACKAGING_DIR}/verbora.desktop DESTINATION share/applications)

# --- manual pages, compressed as Debian keeps them --------------------------------------------
set(man_outputs)
foreach(page lexigame.6 verbora.6 drvload.1 drvunload.1 sbfmdrv.com.1)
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
install(FILES ${CMAKE_SOURCE_DIR}/docs/playing.md ${CMAKE_SOURCE_DIR}/NOTICE-hershey.txt
  ${VERBORA_PACKAGING_DIR}/copyright DESTINATION ${VERBORA_DOC_DIR})

# --- the install test -------------------------------------------------------------------------
if(VERBORA_TESTS)
  add_test(NAME install.tree_and_launcher
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
    ${CMAKE_COMMAND})
  set_tests_properties(install.tree_and_launcher PROPERTIES TIMEOUT 120)
  # The README's commands without a package configure on a machine that has
  # no Google Benchmark.
  add_test(NAME install.configures_without_benchmark
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/no_benchmark_test.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/configure-without-benchmark ${CMAKE_COMMAND})
  set_tests_properties(install.configures_without_benchmark PROPERTIES TIMEOUT 120)
endif()

# --- Debian package: cpack in a build directory made without sanitizers ----------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verbora)
set(CPACK_PACKAGE_VENDOR "Verbora developers")
set(CPACK_PACKAGE_CONTACT "Verbora developers <verbora@example.org>" CACHE STRING
  "Maintainer named in the Debian package")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crossword word game for one to four players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Verbora is a faithful port of a DOS-class crossword game: the same 640 x 480,
16-colour screens, the same rules and texts. Players roll the die, move their tokens
round the board and answer crossword clues to win the five coloured pieces; the
Questions game is a solitaire drill. FM music comes from its own resident driver
program, sbfmdrv.com, built on the Nuked OPL3 emulator of AdPlug; speaker tunes
mark the moves.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Programs built with sanitizers would drag their run-time libraries into the package.
if(VERBORA_SANITIZE)
  set(refuse ${VERBORA_STAGE_DIR}/refuse-sanitized-package.cmake)
  file(WRITE ${refuse} "message(FATAL_ERROR \"This build uses sanitizers; \
make the package with packaging/build-deb.\")\n")
  set(CPACK_PRE_BUILD_SCRIPTS ${refuse})
endif()
include(CPack)
