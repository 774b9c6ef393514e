# Cross-builds for 32-bit Windows with MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VANU_MINGW_PREFIX i686-w64-mingw32)
# The deliverables are built with the win32 thread model: the posix one links a threading
# library (about 30 KiB) that neither deliverable uses. A test build passes posix.
if(NOT DEFINED VANU_MINGW_THREADS)
  set(VANU_MINGW_THREADS win32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANU_MINGW_THREADS)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
