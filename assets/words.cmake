# The eight word lists are data files copied into the game directory; a list
# the player put there in place of one is kept (see copy_word_list.cmake).
set(VERBORA_WORD_LISTS f3.001 f41.001 f42.001 f43.001 f44.001 f45.001 f5.001 f6.001)
set(word_list_records ${CMAKE_CURRENT_BINARY_DIR}/shipped-word-lists)
file(MAKE_DIRECTORY ${word_list_records})
set(word_list_outputs "")
foreach(list ${VERBORA_WORD_LISTS})
  add_custom_command(
    OUTPUT ${VERBORA_GAME_DIR}/${list}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/words/${list}
      -DTARGET=${VERBORA_GAME_DIR}/${list} -DRECORD=${word_list_records}/${list}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/copy_word_list.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/words/${list} ${CMAKE_CURRENT_SOURCE_DIR}/copy_word_list.cmake
    COMMENT "Copying word list ${list}")
  list(APPEND word_list_outputs ${VERBORA_GAME_DIR}/${list})
endforeach()
add_custom_target(word_lists ALL DEPENDS ${word_list_outputs})
