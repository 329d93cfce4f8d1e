# verbora_library(NAME DEPS...): a subsystem library from every .cpp in the calling folder.
function(verbora_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(verbora_${name} STATIC ${sources})
  else()
    add_library(verbora_${name} INTERFACE)
  endif()
  if(sources)
    target_link_libraries(verbora_${name} PUBLIC ${ARGN})
  else()
    target_link_libraries(verbora_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# verbora_test(NAME DEPS...): one GoogleTest program from every .cpp in the calling folder.
function(verbora_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/private_temp.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  # Shared test support: #include "support/program_runner.h" and the like.
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    VERBORA_GAME_DIR="${VERBORA_GAME_DIR}"
    VERBORA_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VERBORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
