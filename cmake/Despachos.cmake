# Shared build helpers: one library per source folder, one test program per test folder.

function(despachos_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                                             -Wold-style-cast -Woverloaded-virtual -Wcast-qual)
    # Byte arrays never turn into texts unseen, connects never narrow a value, and string
    # concatenations build their result once.
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
    if(DESPACHOS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Makes moc run again when a folder gains or loses files: in an existing build its dependency scan
# does not notice a new header, so the moc step's timestamp is dropped whenever the list changes.
function(despachos_autogen_on_file_list target sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${list_file} "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Keeps the platform files of this system: Foo_win.cpp on Windows, Foo_unix.cpp elsewhere, beside
# a portable Foo.h.
function(despachos_platform_sources list)
    if(WIN32)
        list(FILTER ${list} EXCLUDE REGEX "_unix\\.cpp$")
    else()
        list(FILTER ${list} EXCLUDE REGEX "_win\\.cpp$")
    endif()
    set(${list} ${${list}} PARENT_SCOPE)
endfunction()

# despachos_library(<name> [DEPS <targets...>])
# Builds every .cpp of the current folder into the static library <name>.
function(despachos_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    despachos_platform_sources(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # Every text that reaches Qt says how it is encoded (QStringLiteral, QLatin1String, u"...").
    target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    despachos_warnings(${name})
    despachos_autogen_on_file_list(${name} "${sources}")
endfunction()

# despachos_test(<name> [GUI] [DEPS <targets...>])
# Builds every .cpp of the current test folder into one GoogleTest program and registers it with ctest.
function(despachos_test name)
    cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # Tests of what only one system has live in Foo_unix.cpp or Foo_win.cpp, each saying why.
    despachos_platform_sources(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} despachos_testsupport GTest::gtest GTest::gmock)
    despachos_warnings(${name})
    despachos_autogen_on_file_list(${name} "${sources}")
    add_test(NAME ${name} COMMAND ${name})
    # Under wine (the Windows build's tests, run on Debian) the same work takes a few times longer.
    set(timeout 600)
    if(CMAKE_CROSSCOMPILING)
        set(timeout 1800)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DESPACHOS_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
        TIMEOUT ${timeout})
endfunction()
