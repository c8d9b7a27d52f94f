# Project headers are included by their path from the root, public ones as <ZyvProfiler/...>.
add_library(zyv_headers INTERFACE)
target_include_directories(zyv_headers INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(zyv_headers INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

# zyv_add_component(name SOURCES ... [DEPENDS ...])
# One folder of libZyvProfiler.so. It is a static library too, so that its tests can reach inside it.
function(zyv_add_component name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC zyv_headers ${arg_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ZYV_COMPONENTS ${name})
endfunction()
