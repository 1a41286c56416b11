# One INTERFACE target that every target links: language level, warnings, shared definitions.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${VARNELO_WERROR}>:-Werror>)
target_compile_definitions(project_options INTERFACE QT_NO_KEYWORDS)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR})

if(VARNELO_SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(project_options INTERFACE ${sanitize_flags})
    target_link_options(project_options INTERFACE ${sanitize_flags})
endif()

# Component libraries export only their four entry points.
function(varnelo_component_library target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        PREFIX "")
endfunction()

# Adds the listed sub-folders; a listed folder without a CMakeLists.txt is an error, so that a
# misspelt or removed folder cannot silently drop its targets and tests.
macro(varnelo_add_subdirectories)
    foreach(dir ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}: listed, but there is no CMakeLists.txt")
        endif()
        add_subdirectory(${dir})
    endforeach()
endmacro()
