# VANU_MINGW_THREADS names the compilers' thread model: posix (what GoogleTest and the test
# doubles need: std::thread, std::mutex) or win32 (no threading library linked in; enough for
# the deliverables, which use Win32 locks and std::atomic only).
set(CMAKE_C_COMPILER   ${VANU_MINGW_PREFIX}-gcc-${VANU_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${VANU_MINGW_PREFIX}-g++-${VANU_MINGW_THREADS})
set(CMAKE_RC_COMPILER  ${VANU_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VANU_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Everything links statically: the binaries import system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
