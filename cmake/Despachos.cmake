# Shared build helpers: one library per source folder, one test program per test folder.

function(despachos_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
    if(DESPACHOS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# despachos_library(<name> [DEPS <targets...>])
# Builds every .cpp of the current folder into the static library <name>.
function(despachos_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    despachos_warnings(${name})
endfunction()

# despachos_test(<name> [GUI] [DEPS <targets...>])
# Builds every .cpp of the current test folder into one GoogleTest program and registers it with ctest.
function(despachos_test name)
    cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} despachos_testsupport GTest::gtest GTest::gmock)
    despachos_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DESPACHOS_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
        TIMEOUT 600)
endfunction()
