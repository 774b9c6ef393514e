# Where this configuration finds what the others build, and the JDK: defined here once.
#
# The configurations of one build folder are siblings (build/win32, build/win64, build/native,
# build/win32-tests, build/fuzz; CMakePresets.json names them): each takes what it needs from
# the one beside it, unless the cache says otherwise.
get_filename_component(VANU_BUILD_ROOT "${CMAKE_BINARY_DIR}" DIRECTORY)
set(VANU_WIN32_BIN_DIR "${VANU_BUILD_ROOT}/win32/bin" CACHE PATH
    "Folder of the i686 deliverables (setup.exe, Vanu.dll)")
set(VANU_WIN64_BIN_DIR "${VANU_BUILD_ROOT}/win64/bin" CACHE PATH
    "Folder of the x86_64 build's Vanu.dll")
set(VANU_NATIVE_BUILD_DIR "${VANU_BUILD_ROOT}/native" CACHE PATH
    "The native configuration, whose bridge server and Java classes the Wine tests use")
# Named by path: another JDK may be installed, and the Java classes must be built for and run
# on 17; jni.h for the Windows code comes from here too (with our own jni_md.h).
set(VANU_JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH
    "The JDK 17 that compiles the Java sources, whose JVM the checks and the bridge embed")
