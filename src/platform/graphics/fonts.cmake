# The stroked fonts: fontgen turns Debian's Hershey fonts into tables that are
# compiled into the platform library, so fonts come from the program image.
set(VERBORA_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Where the Hershey .jhf fonts are")

add_executable(verbora_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen/fontgen.cpp)

# Font number, name, Hershey face: the face that looks most like each font.
set(verbora_font_faces
  0 Default futural
  1 Triplex timesr
  2 Small rowmans
  3 SansSerif rowmand
  4 Gothic gothgbt
  6 Simplex futural
  7 TriplexScript scriptc)

# The Gothic font's digits, the board's token numerals, come from the medium
# sans face: the Gothic ones do not read at the tokens' size.
set(verbora_fontgen_args --digits 4 ${VERBORA_HERSHEY_DIR}/futuram.jhf)
set(verbora_fontgen_inputs ${VERBORA_HERSHEY_DIR}/futuram.jhf)
list(LENGTH verbora_font_faces verbora_font_words)
math(EXPR verbora_font_last "${verbora_font_words} - 1")
foreach(i RANGE 0 ${verbora_font_last} 3)
  math(EXPR name_index "${i} + 1")
  math(EXPR face_index "${i} + 2")
  list(GET verbora_font_faces ${i} number)
  list(GET verbora_font_faces ${name_index} name)
  list(GET verbora_font_faces ${face_index} face)
  list(APPEND verbora_fontgen_args ${number} ${name} ${VERBORA_HERSHEY_DIR}/${face}.jhf)
  list(APPEND verbora_fontgen_inputs ${VERBORA_HERSHEY_DIR}/${face}.jhf)
endforeach()

set(verbora_font_tables ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp)
add_custom_command(
  OUTPUT ${verbora_font_tables}
  COMMAND verbora_fontgen ${verbora_font_tables} ${verbora_fontgen_args}
  DEPENDS verbora_fontgen ${verbora_fontgen_inputs}
  COMMENT "Converting the Hershey fonts"
  VERBATIM)
target_sources(verbora_platform_graphics PRIVATE ${verbora_font_tables})

