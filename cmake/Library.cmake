# libZyvProfiler.so, made of every component, and its installed package.
get_property(components GLOBAL PROPERTY ZYV_COMPONENTS)
list(TRANSFORM components REPLACE ".+" "$<TARGET_OBJECTS:\\0>" OUTPUT_VARIABLE objects)

# The global operator new stays out of the components, or it would replace that of every test program.
add_library(ZyvProfiler SHARED ${objects} ${PROJECT_SOURCE_DIR}/shim/runtime/utils/GlobalNew.cpp)
add_library(ZyvProfiler::ZyvProfiler ALIAS ZyvProfiler)
target_link_libraries(ZyvProfiler PRIVATE ${components})
target_compile_features(ZyvProfiler PUBLIC cxx_std_20)
target_include_directories(ZyvProfiler PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)

# The library cannot be unloaded: the driver keeps its wrappers, and its threads outlive their owners.
set(exports ${CMAKE_CURRENT_LIST_DIR}/Exports.map)
target_link_options(ZyvProfiler PRIVATE LINKER:--version-script=${exports} LINKER:-z,nodelete)
set_property(TARGET ZyvProfiler PROPERTY LINK_DEPENDS ${exports})
if(NOT ZYV_SANITIZE)
    target_link_options(ZyvProfiler PRIVATE LINKER:--no-undefined)
endif()

# The same code with nothing hidden, for tests, fuzz targets and benchmarks that look inside the shim.
add_library(zyv_whole STATIC EXCLUDE_FROM_ALL ${objects})
target_link_libraries(zyv_whole PUBLIC ${components})

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZyvProfiler)
write_basic_package_version_file(ZyvProfilerConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(TARGETS ZyvProfiler EXPORT ZyvProfiler)
install(DIRECTORY include/ZyvProfiler TYPE INCLUDE)
install(EXPORT ZyvProfiler NAMESPACE ZyvProfiler:: FILE ZyvProfilerConfig.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/ZyvProfilerConfigVersion.cmake DESTINATION ${package_dir})
