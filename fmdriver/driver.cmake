# The FM music driver program and the library its tests use.
add_library(verbora_fmdriver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cmf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav.cpp)
target_link_libraries(verbora_fmdriver PUBLIC
  verbora_fmprotocol verbora_files PkgConfig::ADPLUG PkgConfig::SDL2 Threads::Threads)

add_executable(sbfmdrv ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(sbfmdrv PRIVATE verbora_fmdriver)
set_target_properties(sbfmdrv PROPERTIES
  OUTPUT_NAME sbfmdrv.com
  SUFFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${VERBORA_GAME_DIR})

add_executable(songc ${CMAKE_CURRENT_LIST_DIR}/songc.cpp)
target_link_libraries(songc PRIVATE verbora_fmdriver)
