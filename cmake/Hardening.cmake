# Debian's hardening build flags on every library and program of the build (DESPACHOS_HARDENING,
# the package's build), as dpkg-buildflags gives them with hardening=+all: fortified string and
# memory functions, the stack protector, stack clash protection where the compiler has it, format
# string checks, and relocations read-only and bound at start (relro, now). Without
# dpkg-buildflags (not Debian) the same flags are used. Optimisation and debug flags stay the
# build type's own.

set(_hardening_flags "")
find_program(DESPACHOS_DPKG_BUILDFLAGS dpkg-buildflags)
if(DESPACHOS_DPKG_BUILDFLAGS)
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${DESPACHOS_DPKG_BUILDFLAGS} --get ${variable}
                        OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
        if(NOT _failed)
            separate_arguments(_flags UNIX_COMMAND "${_flags}")
            list(APPEND _hardening_flags ${_flags})
        endif()
    endforeach()
endif()
if(NOT _hardening_flags)
    set(_hardening_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security
                         -Wl,-z,relro -Wl,-z,now)
endif()

foreach(flag IN LISTS _hardening_flags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        # The fortified functions need optimisation: glibc warns (an error here) without it.
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)|^-Werror=format-security$")
        add_compile_options(${flag})
    elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
        add_link_options(${flag})
    endif()
endforeach()
