# `cmake --install` lays the game out as a Linux package expects:
#   bin/talmesa
#   share/talmesa/                    the game's data (content/data), found from bin/
#   share/applications/, share/metainfo/, share/icons/hicolor/   desktop integration
#   share/doc/talmesa/                README and LICENSE
# Fonts are not shipped: fontconfig finds them (DejaVu, from fonts-dejavu-core).
set(TALMESA_APP_ID com.talmesa.citygame)

install(TARGETS talmesa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/data/ DESTINATION ${TALMESA_INSTALL_DATADIR})

install(FILES ${CMAKE_SOURCE_DIR}/dist/${TALMESA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/${TALMESA_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/dist/${TALMESA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TALMESA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/talmesa.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TALMESA_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/dist/talmesa-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${TALMESA_APP_ID}.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
