# One static library per layer, made of every .cpp under its folder, so adding
# a behaviour is adding a file.
function(talmesa_layer target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${target} PUBLIC ${ARGN} talmesa_options)
endfunction()
