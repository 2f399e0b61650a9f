# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread and
# std::mutex in JUCE and the tests).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
#
# Libraries that Debian does not ship for MinGW are built by scripts/setup-windows.sh into a
# prefix; the project takes that prefix as LV_WINDOWS_DEPS and adds it to the search roots.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${LV_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${LV_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${LV_MINGW_TRIPLE}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${LV_MINGW_TRIPLE})

# Programs (juceaide, wine) come from the build machine; headers and libraries only from the roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# JUCE's CMake package is the build machine's (its juceaide runs here); a cross search would
# not look in the multiarch folder.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# Test programs run under Wine on the build machine.
find_program(LV_WINE NAMES wine)
if(LV_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LV_WINE})
endif()
