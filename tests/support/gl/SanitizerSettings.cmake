# Puts SanitizerSettings.cpp into every program that is defined from here on.
add_library(zyv_sanitizer_settings OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerSettings.cpp)
target_link_libraries(zyv_sanitizer_settings PRIVATE zyv_headers)

add_library(zyv_sanitizer_settings_for_programs INTERFACE)
target_sources(zyv_sanitizer_settings_for_programs INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:zyv_sanitizer_settings>>)
link_libraries($<BUILD_INTERFACE:zyv_sanitizer_settings_for_programs>)
