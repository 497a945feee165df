# Qt's moc step does not notice headers that a re-glob added (its rule depends only on the files
# of its last run), so a changed source list removes its stamp and it runs again.
function(vz_autogen_follow_sources target)
  get_target_property(srcs ${target} SOURCES)
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${listfile})
    file(READ ${listfile} old)
  endif()
  if(NOT old STREQUAL "${srcs}")
    file(WRITE ${listfile} "${srcs}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# A library sees its own folder and the folders of the libraries it links, nothing else: its include
# directory in the build tree holds a single link to its folder under src/ (src/platform/db is
# reached as "platform/db/…"), and linking passes the include directories of the dependencies on.
# An include of a folder the library may not use does not compile.
function(vz_folder_includes target)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(inc ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${inc}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${inc}/${rel})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${inc}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${inc})
endfunction()

function(vz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  vz_folder_includes(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vz_autogen_follow_sources(${name})
endfunction()

# One GoogleTest program per test folder, every *_test.cpp in it.
# GUI: the program runs a QApplication (offscreen) instead of a QCoreApplication.
function(vz_test name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_GUI)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/support/main_gui.cpp)
    list(APPEND ARG_DEPS Qt6::Widgets)
  else()
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/support/main_core.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vz_testsupport GTest::gtest GTest::gmock)
  vz_autogen_follow_sources(${name})
  target_compile_definitions(${name} PRIVATE
    VZ_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
