# Writes the desktop entry with the executable's installed path, known only at install time.
# An archive made by cpack can be unpacked anywhere: its entry names the folder VELMORA_DIR,
# which the README's one command replaces with the real place.
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  set(vsm_dir "VELMORA_DIR")
else()
  set(vsm_dir "${CMAKE_INSTALL_PREFIX}")
endif()
set(VSM_EXEC "${vsm_dir}/velmora")
set(VSM_ICON "${vsm_dir}/share/icons/hicolor/32x32/apps/velmora.png")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/velmora.desktop")
configure_file("${VSM_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
