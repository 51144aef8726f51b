# Adds the Windows-only tests in tests/windows once the whole tree is known, so they can use the
# core's targets and the test helpers; left alone when tests/CMakeLists.txt adds them itself.
function(vsm_add_windows_tests)
  if(WIN32 AND VSM_WITH_TESTS AND COMMAND vsm_add_gtest AND NOT TARGET windows_tests)
    include(${PROJECT_SOURCE_DIR}/tests/windows/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER CALL vsm_add_windows_tests)
