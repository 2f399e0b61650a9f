# Debian has no MinGW GoogleTest; libgtest-dev ships its sources, which build with the tests.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Links expat from the Windows prefix the way the plug-in will, and parses a document.
add_executable(lv_expat_check ${CMAKE_SOURCE_DIR}/tests/windows/ExpatCheck.cpp)
target_link_libraries(lv_expat_check PRIVATE EXPAT::EXPAT)
add_test(NAME lv_expat_check COMMAND lv_expat_check)

# The module's entry points, called the way a Windows host calls them.
add_executable(lv_module_entry_check ${CMAKE_SOURCE_DIR}/tests/windows/ModuleEntryCheck.cpp)
target_link_options(lv_module_entry_check PRIVATE -municode)
add_dependencies(lv_module_entry_check LurrenVimbo_VST3)
target_include_directories(lv_module_entry_check SYSTEM PRIVATE
    ${LV_JUCE_MODULE_DIR}/juce_audio_processors/format_types/VST3_SDK)
add_test(NAME lv_module_entry_check COMMAND lv_module_entry_check $<TARGET_FILE:LurrenVimbo_VST3>)
