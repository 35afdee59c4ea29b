# Shared compile settings for every target of the project.
add_library(qk_options INTERFACE)
target_compile_options(qk_options INTERFACE -Wall -Wextra)
target_include_directories(qk_options INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
if(QK_SANITIZE)
  target_compile_options(qk_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(qk_options INTERFACE -fsanitize=address,undefined)
endif()
if(QK_BUILD_FUZZ)
  target_compile_options(qk_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(qk_options INTERFACE -fsanitize=address,undefined)
endif()

# qk_library(NAME DIR [DEPS ...]): a static library made of every .cpp in DIR.
function(qk_library name)
  cmake_parse_arguments(QL "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  # Position-independent, so the libraries can also go into libqkpdf.so and the Python module.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC qk_options ${QL_DEPS})
endfunction()

# qk_test(NAME DIR LIBS...): one GoogleTest program made of every .cpp in the folder.
function(qk_test name)
  cmake_parse_arguments(QT "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE qk_options ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QK_CORPUS_DIR="${CMAKE_SOURCE_DIR}/tests/corpus"
    QK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
