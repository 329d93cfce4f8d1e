# cmake -DSOURCE=... -DTARGET=... -DRECORD=... -P copy_word_list.cmake
#
# Copies a shipped word list into the game directory, unless the file there is
# a list of the player's own: one that differs from the shipped copy last put
# there (kept in RECORD). A game directory without a record takes the list.
get_filename_component(name ${TARGET} NAME)
if(EXISTS ${TARGET} AND EXISTS ${RECORD})
  file(SHA256 ${TARGET} present)
  file(SHA256 ${RECORD} recorded)
  if(NOT present STREQUAL recorded)
    message(STATUS "Keeping your own ${name} in the game directory; delete it to get the shipped list")
    return()
  endif()
endif()
configure_file(${SOURCE} ${TARGET} COPYONLY)
configure_file(${SOURCE} ${RECORD} COPYONLY)
