include(GoogleTest)
# bp_test(<file.cpp> LIBS <targets...>): one GoogleTest executable per test file, labelled by the
# folder under tests/ it lives in, so `ctest -L match` runs the match tests.
function(bp_test src)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(target test_${folder}_${name})
  add_executable(${target} ${src})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE BP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target} PROPERTIES LABELS ${folder} DISCOVERY_TIMEOUT 60)
endfunction()

# bp_tests(LIBS ...): every *_test.cpp in this folder.
function(bp_tests)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS srcs)
    bp_test(${src} ${ARGN})
  endforeach()
endfunction()
