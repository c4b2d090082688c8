# Monochrome symbols, drawn in black and tinted where they are used (see components/Icon.qml).
file(GLOB icon_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.svg ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.png)
list(APPEND views_resources ${icon_files})
