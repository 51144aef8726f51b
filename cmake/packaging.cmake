# The portable folder that each system's program is installed and packed as: the executable and
# its help file side by side, in a folder that runs where it is unpacked (the settings file is
# written there at the first start). `cpack` in the build folder makes
# velmora-VERSION-SYSTEM with the given generator (TGZ, ZIP). A macro: CPack reads its settings
# from the calling directory.
macro(vsm_portable_folder target generator)
  # The help file lives beside the executable, in the build tree as in an installed folder.
  set(VSM_HELP_FILE ${PROJECT_SOURCE_DIR}/resources/TRESKALO.TXT)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VSM_HELP_FILE} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  install(TARGETS ${target} RUNTIME DESTINATION .)
  install(FILES ${VSM_HELP_FILE} DESTINATION .)

  set(CPACK_GENERATOR ${generator})
  set(CPACK_PACKAGE_NAME velmora)
  set(CPACK_PACKAGE_VENDOR "Velmora Software")
  set(CPACK_PACKAGE_FILE_NAME "velmora-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endmacro()
