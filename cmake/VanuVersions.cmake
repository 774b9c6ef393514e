# The version numbers of what ships, each defined here and nowhere else:
#   VANU_SETUP_VERSION    setup.exe's version block (FILEVERSION and PRODUCTVERSION, and their
#                         texts "1, 0, 0, 1")
#   VANU_MODULE_VERSION   Vanu.dll's version block, and the version of the Java contract's jar
#   VANU_TYPELIB_VERSION  the type library's version (major.minor): the IDL's version(), the
#                         version the objects load their type information under
#                         (IDispatchImpl) and the tests' LoadRegTypeLib calls
#
# They reach the build through the generated header vanu_versions.h (include it; windres and
# widl read it too, through the target vanu_versions), and the release script through
# vanu_versions.txt in the build folder (NAME=value lines).
set(VANU_SETUP_VERSION 1.0.0.1)
set(VANU_MODULE_VERSION 1.0.0.1)
set(VANU_TYPELIB_VERSION 1.0)

# vanu_split_version(<prefix> <version> <count>): <prefix>_1 ... <prefix>_<count>, the
# dot-separated numbers of <version>; stops the configuration unless there are exactly
# <count> numbers of 0 to 65535.
function(vanu_split_version prefix version count)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts length)
  if(NOT length EQUAL count)
    message(FATAL_ERROR "${prefix}: '${version}' is not ${count} numbers separated by dots")
  endif()
  set(i 0)
  foreach(part IN LISTS parts)
    math(EXPR i "${i} + 1")
    if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
      message(FATAL_ERROR "${prefix}: '${part}' of '${version}' is not a number of 0 to 65535")
    endif()
    set(${prefix}_${i} ${part} PARENT_SCOPE)
  endforeach()
endfunction()

vanu_split_version(VANU_SETUP_VERSION ${VANU_SETUP_VERSION} 4)
vanu_split_version(VANU_MODULE_VERSION ${VANU_MODULE_VERSION} 4)
vanu_split_version(VANU_TYPELIB_VERSION ${VANU_TYPELIB_VERSION} 2)

configure_file(${CMAKE_CURRENT_LIST_DIR}/vanu_versions.h.in
               ${CMAKE_BINARY_DIR}/generated/vanu_versions.h @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vanu_versions.txt CONTENT
"VANU_SETUP_VERSION=${VANU_SETUP_VERSION}
VANU_MODULE_VERSION=${VANU_MODULE_VERSION}
VANU_TYPELIB_VERSION=${VANU_TYPELIB_VERSION}
")

add_library(vanu_versions INTERFACE)
target_include_directories(vanu_versions INTERFACE ${CMAKE_BINARY_DIR}/generated)
