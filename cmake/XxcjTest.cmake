# Tests that take ten seconds or more on their own. They carry the CTest label "slow", so
# `ctest -LE slow` gives a quick run while editing; ./test and CI run every test.
set(XXCJ_SLOW_TESTS
  entry_tst_categorylayouts
  export_tst_exportfaults
  export_tst_exportjob
  package_deb
  package_lintian
  package_tst_install
  receive_tst_packagetool
  store_tst_passwords)

# xxcj_label_test(<name>)
# Labels a registered test "slow" when it is one of XXCJ_SLOW_TESTS. xxcj_add_test calls it;
# a test registered with add_test alone calls it in the same folder.
function(xxcj_label_test name)
  if(name IN_LIST XXCJ_SLOW_TESTS)
    set_tests_properties(${name} PROPERTIES LABELS slow)
  endif()
endfunction()

# xxcj_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable, registered with CTest, always headless.
function(xxcj_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE xxcj_common xxcj_testsupport Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XXCJ_SOURCE_DIR=${PROJECT_SOURCE_DIR};XXCJ_BINARY_DIR=${PROJECT_BINARY_DIR}")
  xxcj_label_test(${name})
endfunction()

# xxcj_add_library(<name> DIRS <dirs...> LIBS <targets...>)
# A static library of every .cpp in the given folders (relative to the calling CMakeLists).
function(xxcj_add_library name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC xxcj_common ${L_LIBS})
endfunction()
