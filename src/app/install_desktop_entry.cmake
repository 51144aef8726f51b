# Writes the desktop entry with the executable's installed path, known only at install time.
set(VSM_EXEC "${CMAKE_INSTALL_PREFIX}/velmora")
set(VSM_ICON "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/32x32/apps/velmora.png")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/velmora.desktop")
configure_file("${VSM_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
