# Every library here comes from a Debian 12 package listed in scripts/deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(OpenAL REQUIRED)
find_package(CURL REQUIRED)
# libcurl is loaded when the first web request is made, not at every start:
# the game needs only its headers at build time (and libdl's dlopen).
add_library(talmesa::curl_headers INTERFACE IMPORTED)
target_include_directories(talmesa::curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(talmesa::curl_headers INTERFACE ${CMAKE_DL_LIBS})
find_package(glm REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# Bullet's CMake config gives relative paths on Debian; pkg-config is right.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Finds the UI's fonts wherever the system keeps them.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

# Recast/Detour ship neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(recast::all INTERFACE IMPORTED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()
set_target_properties(recast::all PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${RECAST_LIBRARIES}")
