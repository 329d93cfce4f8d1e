# The three songs: compiled from our notation to CMF in the game directory.
set(VERBORA_SONGS voc1 voc2 voc3)
set(song_outputs)
foreach(song ${VERBORA_SONGS})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/songs/${song}.song)
  set(output ${VERBORA_GAME_DIR}/${song}.cmf)
  add_custom_command(OUTPUT ${output}
    COMMAND songc ${source} ${output}
    DEPENDS songc ${source}
    COMMENT "Compiling song ${song}.cmf"
    VERBATIM)
  list(APPEND song_outputs ${output})
endforeach()
add_custom_target(verbora_songs ALL DEPENDS ${song_outputs})
