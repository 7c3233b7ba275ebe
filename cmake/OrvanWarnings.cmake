# orvan_warnings carries the warnings every target of the project is built with. The test
# command turns ORVAN_WARNINGS_AS_ERRORS on, so that a new warning fails it; a plain build
# leaves it off, so that a newer compiler's new warnings do not stop a user's build.
option(ORVAN_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own code" OFF)
add_library(orvan_warnings INTERFACE)
target_compile_options(orvan_warnings INTERFACE -Wall -Wextra $<$<BOOL:${ORVAN_WARNINGS_AS_ERRORS}>:-Werror>)

# orvan_warn_every_target(dir)
# Links orvan_warnings into every target built in dir and the folders below it, so that no
# target of the project, a new one included, goes without the warnings.
function(orvan_warn_every_target dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE orvan_warnings)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        orvan_warn_every_target(${subdirectory})
    endforeach()
endfunction()
