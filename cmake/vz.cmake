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

# Precompiled headers: Qt and the standard library are parsed once per kind (display-free or with
# windows) in a target of their own, and every library and test program reuses that header. The
# two holder targets link the Qt modules a target of their kind may link, so that the compile
# options match.
option(VZ_PCH "Precompile the Qt and standard headers" ON)
function(vz_pch_targets)
  if(NOT VZ_PCH)
    return()
  endif()
  add_library(vz_pch_core STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(vz_pch_core PUBLIC Qt6::Core)
  target_precompile_headers(vz_pch_core PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_core.h)
  add_library(vz_pch_gui STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(vz_pch_gui PUBLIC Qt6::Widgets)
  target_precompile_headers(vz_pch_gui PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_gui.h)
endfunction()

# The same for the test programs, with GoogleTest and GoogleMock, compiled as the tests are.
function(vz_pch_test_targets)
  if(NOT VZ_PCH)
    return()
  endif()
  foreach(kind core gui)
    add_library(vz_pch_test_${kind} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(vz_pch_test_${kind} PUBLIC GTest::gtest)
    vz_test_options(vz_pch_test_${kind})
    target_precompile_headers(vz_pch_test_${kind} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_${kind}.h
                              ${PROJECT_SOURCE_DIR}/cmake/pch_test.h)
  endforeach()
  target_link_libraries(vz_pch_test_core PUBLIC Qt6::Core)
  target_link_libraries(vz_pch_test_gui PUBLIC Qt6::Widgets)
endfunction()

# Test code is compiled at -O1 in the release build: the code under test keeps -O2, the tests'
# own code only has to run, and -O1 compiles it in two thirds of the time.
function(vz_test_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
endfunction()

# The test programs (and the programs they start as a second process) are linked at a fixed
# address: a position-independent program fixes up millions of pointers in the sanitizer build
# (the checks' own data) at every start, half of a short test's time, and the suite starts a
# thousand processes and more. The shipped programs stay position-independent.
function(vz_test_program target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# Whether the target links `library`, directly or through the libraries it links.
function(vz_links target library out)
  set(found OFF)
  set(todo ${target})
  set(seen "")
  while(todo AND NOT found)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "${library}")
      set(found ON)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    if(deps)
      foreach(d ${deps})
        if(TARGET ${d})
          list(APPEND todo ${d})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# TEST: a target compiled as the tests are (vz_test_options), which reuses the test header.
function(vz_use_pch target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  if(NOT VZ_PCH)
    return()
  endif()
  vz_links(${target} Qt6::Widgets widgets)
  set(holder vz_pch)
  if(ARG_TEST)
    set(holder vz_pch_test)
  endif()
  if(widgets)
    target_precompile_headers(${target} REUSE_FROM ${holder}_gui)
  else()
    target_precompile_headers(${target} REUSE_FROM ${holder}_core)
  endif()
endfunction()

# Unity batches: a library's sources are compiled a few at a time as one unit, which parses the
# headers they share once. Names local to a file (anonymous namespace, static) must therefore
# differ between the files of one folder; the project's own builds (tools/build.sh) switch this on
# and so check it in every run. Sixteen to a batch: every unit pays seconds for loading the
# precompiled header, and most folders then compile as one or two units.
option(VZ_UNITY "Compile the sources of a library in batches" OFF)
set(VZ_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
function(vz_unity target)
  if(VZ_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE
                                                                                        ${VZ_UNITY_BATCH})
    # A type with linkage that holds a file's local type is fine when the file is a batch's part.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The test programs in batches as well (VZ_UNITY and VZ_TEST_UNITY): they then share their
# headers' parse and their instantiations of GoogleTest once per batch; tools/build.sh switches it on.
option(VZ_TEST_UNITY "Compile the sources of the test programs in batches too" OFF)

# NO_UNITY: a library whose files still share local names (captions and the like) compiles file by
# file.
function(vz_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  if(NOT ARG_NO_UNITY)
    vz_unity(${name})
  endif()
  vz_folder_includes(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vz_use_pch(${name})
  vz_autogen_follow_sources(${name})
  set_property(GLOBAL APPEND PROPERTY VZ_LIBRARIES ${name})
endfunction()

# One name, one thing. A plain static link takes from each library only the object files that
# something refers to, so two libraries may define the same function and the linker silently
# keeps whichever it meets first. This program takes every object file of every library of the
# program (and links `program_library` for the rest), so the build fails on any name that two of
# them define; tools/onedefinition.sh then also fails on a name defined inline in one place and out
# of line in another (which the linker settles silently; builds without optimisation show it).
function(vz_one_definition_check name program_library)
  get_property(libs GLOBAL PROPERTY VZ_LIBRARIES)
  list(APPEND libs ${program_library})
  set(files "")
  foreach(lib ${libs})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/onedefinition.cpp)
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive ${program_library})
  add_dependencies(${name} ${libs})
  add_custom_command(TARGET ${name} POST_BUILD COMMAND ${PROJECT_SOURCE_DIR}/tools/onedefinition.sh ${files}
                     VERBATIM)
endfunction()

# One GoogleTest program per test folder, every *_test.cpp in it.
# GUI: the program runs a QApplication (offscreen) instead of a QCoreApplication.
# NO_UNITY: a program whose files still share local names compiles file by file.
function(vz_test name)
  cmake_parse_arguments(ARG "GUI;NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_GUI)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/support/main_gui.cpp)
    list(APPEND ARG_DEPS Qt6::Widgets)
  else()
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/support/main_core.cpp)
  endif()
  add_executable(${name} ${srcs})
  if(VZ_TEST_UNITY AND NOT ARG_NO_UNITY)
    vz_unity(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vz_testsupport GTest::gtest)
  vz_links(${name} vz_desk desk)
  if(desk)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/owndrives.cpp)
  endif()
  vz_test_options(${name})
  vz_test_program(${name})
  vz_use_pch(${name} TEST)
  vz_autogen_follow_sources(${name})
  target_compile_definitions(${name} PRIVATE
    VZ_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# Qt's moc runs only for targets with a class for it. A target without one would still get a moc
# step and an empty unit compiled against the precompiled header, a few seconds each, for every
# test and bench program. The sources (and the header beside each source) are read when CMake
# runs: a Q_OBJECT added to a file that had none needs a new CMake run (or a touched
# CMakeLists.txt) before it links. A target that keeps its moc step compiles the output in its
# unity batches (vz_moc_in_batch).
function(vz_prune_automoc)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(NOT automoc)
        continue()
      endif()
      get_target_property(srcs ${target} SOURCES)
      get_target_property(srcdir ${target} SOURCE_DIR)
      set(files "")
      foreach(src ${srcs})
        if(NOT src MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} OUTPUT_VARIABLE file)
          cmake_path(REPLACE_EXTENSION file LAST_ONLY .h OUTPUT_VARIABLE header)
          list(APPEND files ${file} ${header})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES files)
      set(needed OFF)
      foreach(f ${files})
        if(EXISTS ${f} AND f MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
          file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
          if(hits)
            set(needed ON)
            break()
          endif()
        endif()
      endforeach()
      if(NOT needed)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      else()
        vz_moc_in_batch(${target})
      endif()
    endforeach()
  endwhile()
endfunction()

# The moc output of a target in unity batches is compiled in its last batch, not as a unit of its
# own that loads the precompiled header and parses the target's headers once more: a source beside
# the others includes the file moc writes, which is itself left out of the build.
function(vz_moc_in_batch target)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(bindir ${target} BINARY_DIR)
  if(NOT unity)
    return()
  endif()
  set(mocs ${bindir}/${target}_autogen/mocs_compilation.cpp)
  set(batch ${bindir}/${target}_mocs.cpp)
  file(CONFIGURE OUTPUT ${batch} CONTENT "#include \"${mocs}\"\n")
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch})
endfunction()
