# GoogleTest built from the sources Debian ships, for builds (such as the Windows cross build)
# that cannot link the host's prebuilt library. Named in CMAKE_PROJECT_TOP_LEVEL_INCLUDES, it
# leaves a package redirect, which find_package(GTest) takes before any other place; the
# sources are then added where that call stands.
set(VSM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
if(NOT EXISTS ${VSM_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VSM_GTEST_SOURCE_DIR} (Debian: googletest)")
endif()

file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake [=[
if(NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${VSM_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
endif()
set(GTest_FOUND TRUE)
]=])
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake [=[
set(PACKAGE_VERSION 1.12.1)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
]=])
