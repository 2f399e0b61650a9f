# The 64-bit Windows build with MinGW-w64 (toolchain: cmake/mingw-w64-x86_64.cmake, libraries:
# scripts/setup-windows.sh). Debian's JUCE is repacked without its bundled zlib, libpng and
# libjpeg, and its CMake links them only on Linux, so they are found and linked here.

set(LV_WINDOWS_DEPS "" CACHE PATH "Prefix of the static MinGW libraries built by scripts/setup-windows.sh")
if(NOT LV_WINDOWS_DEPS)
    message(FATAL_ERROR "Set LV_WINDOWS_DEPS to the prefix that scripts/setup-windows.sh filled")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${LV_WINDOWS_DEPS})

# Static libraries only, and a static link: JUCE links juce_core to a bare "z", which would
# otherwise pick zlib's import library beside the static one (duplicate deflate symbols).
# The link also puts libstdc++, libgcc and winpthread inside the binaries.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static)

# Release modules ship stripped.
string(APPEND CMAKE_SHARED_LINKER_FLAGS_RELEASE " -s")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_RELEASE " -s")

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# JUCE's image code compiles into every target that uses juce_graphics. The jpeglib wrapper must
# be found before the real header.
target_include_directories(juce_graphics BEFORE INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(juce_graphics INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# Expat from the same prefix, as a static library: its users must see XML_STATIC, or expat.h
# declares every function as a DLL import.
find_package(EXPAT REQUIRED)
set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# The version resource of a module, from the identity given to juce_add_plugin.
function(lv_add_version_resource shared_code_target module_target)
    get_target_property(LV_RC_COMPANY ${shared_code_target} JUCE_COMPANY_NAME)
    get_target_property(LV_RC_DESCRIPTION ${shared_code_target} JUCE_DESCRIPTION)
    get_target_property(LV_RC_PRODUCT ${shared_code_target} JUCE_PRODUCT_NAME)
    get_target_property(LV_RC_VERSION_TEXT ${shared_code_target} JUCE_VERSION)
    string(REPLACE "." "," LV_RC_VERSION "${LV_RC_VERSION_TEXT},0")
    set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${module_target}_version.rc)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/version.rc.in ${rc_file} @ONLY)
    target_sources(${module_target} PRIVATE ${rc_file})
endfunction()
