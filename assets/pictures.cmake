# The four pictures, drawn by picgen with the platform's graph layer and written
# with the picture module's PCX encoder. picgen fails when one exceeds 65,535 bytes.
add_executable(picgen ${CMAKE_CURRENT_SOURCE_DIR}/pictures/picgen.cpp)
target_link_libraries(picgen PRIVATE verbora_pictures verbora_platform)

set(VERBORA_PICTURES
  ${VERBORA_GAME_DIR}/neon2.pic ${VERBORA_GAME_DIR}/voc0.pic
  ${VERBORA_GAME_DIR}/voc1.pic ${VERBORA_GAME_DIR}/cross.pcx)
add_custom_command(
  OUTPUT ${VERBORA_PICTURES}
  COMMAND picgen ${VERBORA_GAME_DIR}
  DEPENDS picgen
  COMMENT "Drawing the pictures")
add_custom_target(pictures ALL DEPENDS ${VERBORA_PICTURES})
