set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_package(Threads REQUIRED)

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(ZYV_WERROR)
    add_compile_options(-Werror)
endif()

if(ZYV_SANITIZE)
    # The `function` check is left out because it forbids the driver interface itself: an unnamed entry
    # point is called through a prototype made of whole registers, whatever the driver declared.
    set(sanitize -fsanitize=${ZYV_SANITIZE} $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
    add_compile_options(${sanitize} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(${sanitize})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(ZYV_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
