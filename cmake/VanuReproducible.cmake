# Reproducible Windows builds: the same commit built with the same toolchain gives the same
# bytes, in whatever folder and at whatever time it is built.
#
# VANU_BUILD_EPOCH is the time the built files claim to be made: SOURCE_DATE_EPOCH from the
# environment of the configure step, or 0 without it (scripts/release.sh sets it to the
# commit's time). It is fixed at configure time, so a later build step with another
# environment cannot change it. Where a tool would write the current time, it gets this one:
#   - ld writes SOURCE_DATE_EPOCH into the PE header and the export directory, and objcopy
#     and strip write the PE header's time stamp again whenever they rewrite an image: every
#     one of them runs with VANU_EPOCH_ENV (vanu_deliverable());
#   - widl writes WIDL_TIME_OVERRIDE into the type library as a number and as text in the
#     local time zone: it runs with VANU_WIDL_ENV (UTC).
# The folders of the sources and of the build are written as /vanu/source and /vanu/build
# into the debug information and __FILE__ (the build folder may lie inside the sources, so
# its mapping comes last, which GCC tries first).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VANU_BUILD_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT VANU_BUILD_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH='${VANU_BUILD_EPOCH}' is not a number of seconds")
  endif()
else()
  set(VANU_BUILD_EPOCH 0)
endif()
set(VANU_EPOCH_ENV ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VANU_BUILD_EPOCH})
set(VANU_WIDL_ENV ${CMAKE_COMMAND} -E env WIDL_TIME_OVERRIDE=${VANU_BUILD_EPOCH} TZ=UTC)

if(WIN32)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/vanu/source
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=/vanu/build)
endif()
