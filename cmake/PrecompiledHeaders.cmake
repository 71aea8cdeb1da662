# Gives every C++ target of the project the precompiled header cmake/pch/despachos_pch.h, a copy
# for each target (its compile definitions differ). With ccache, the compiles that use it are
# cached only under the sloppiness the launcher sets (scripts/package-windows).

function(despachos_targets_in directory result)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        despachos_targets_in("${subdirectory}" below)
        list(APPEND targets ${below})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(despachos_precompile_headers)
    despachos_targets_in("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
            target_precompile_headers(${target} PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/despachos_pch.h>")
        endif()
    endforeach()
endfunction()
