# GoogleTest, built from Debian's source package for whichever compiler this configuration uses.
enable_testing()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

if(WIN32)
  # Windows test programs run under Wine, in a prefix that belongs to this build folder: a
  # 64-bit prefix for the x86_64 build, a 32-bit one (WINEARCH=win32) for the i686 test pass.
  set(VANU_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND VANU_WINE_RUN --win32)
  endif()
  set(VANU_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANU_WINE_RUN} ${VANU_WINEPREFIX})
endif()

# vanu_add_test(<target> [WINDOWED] [SERIAL] [WINEPREFIX <folder>] [LOCK <name>]
#               [ENVIRONMENT <NAME=value>] [I686]):
# registers every GoogleTest case of <target> with ctest. Under Wine the cases are listed at
# test time, once the prefix exists. WINDOWED cases get a display; SERIAL cases (they share
# named kernel objects such as the launcher's mutex and pipe) never run at the same time as
# one another. WINEPREFIX runs the cases (and lists them) in a prefix of their own inside the
# build folder instead of the shared test prefix; cases that hold the same LOCK never overlap.
# ENVIRONMENT sets one variable for every case's run (not for the listing).
# I686 marks the programs that also run in the 32-bit test pass (the end-to-end scenarios and
# the tests of Vanu.dll): in that pass every other program is neither built nor registered.
function(vanu_add_test target)
  cmake_parse_arguments(ARG "WINDOWED;SERIAL;I686" "WINEPREFIX;LOCK;ENVIRONMENT" "" ${ARGN})
  if(VANU_I686_TESTS AND NOT ARG_I686)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  if(ARG_SERIAL AND ARG_LOCK)
    message(FATAL_ERROR "vanu_add_test(${target}): SERIAL and LOCK are two locks; give one")
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  set(properties TIMEOUT 120)
  if(ARG_WINDOWED)
    list(APPEND properties ENVIRONMENT "VANU_WINDOWED=1")
  elseif(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_SERIAL)
    list(APPEND properties RESOURCE_LOCK vanu_named_objects)
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_WINEPREFIX)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
      "${VANU_WINE_RUN};${ARG_WINEPREFIX}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 180
    PROPERTIES ${properties})
endfunction()
