# vanu_deliverable(<target>): the shipped form of setup.exe and Vanu.dll. Sections that nothing
# references are dropped at link time (every Windows object is compiled with function and data
# sections), the C++ run-time's failure reports are the small ones of runtime/, and the debug
# information moves out of the shipped file into <file>.debug beside it, which the file names
# in its .gnu_debuglink section for debuggers. The link, objcopy and strip write the build's
# fixed time (VANU_BUILD_EPOCH, cmake/VanuReproducible.cmake) where they would write the
# current one, so both files are the same bytes on every build of the same sources. Last, the
# shipped file is padded to a multiple of 8 bytes (cmake/pad_pe_for_signing.py), so that
# signing it adds nothing before the signature and removing the signature gives it back.
#
# In the 32-bit test pass (VANU_SHIPPED_BIN_DIR set) the file built here is replaced by the
# shipped one of that folder, so that the tests run exactly what users receive.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(vanu_deliverable target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vanu_compact_runtime>)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  set_target_properties(${target} PROPERTIES C_LINKER_LAUNCHER "${VANU_EPOCH_ENV}"
                                             CXX_LINKER_LAUNCHER "${VANU_EPOCH_ENV}")
  if(VANU_SHIPPED_BIN_DIR)
    # Runs on every build, after the target: a shipped file rebuilt since is copied again.
    add_custom_target(${target}_shipped ALL
      COMMAND ${CMAKE_COMMAND} -E copy_if_different
              ${VANU_SHIPPED_BIN_DIR}/$<TARGET_FILE_NAME:${target}> $<TARGET_FILE:${target}>
      COMMENT "${target}: the shipped file from ${VANU_SHIPPED_BIN_DIR}"
      VERBATIM)
    add_dependencies(${target}_shipped ${target})
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VANU_EPOCH_ENV} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${VANU_EPOCH_ENV} ${CMAKE_STRIP} --strip-all $<TARGET_FILE_NAME:${target}>
    COMMAND ${VANU_EPOCH_ENV} ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/pad_pe_for_signing.py
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "shipped form of ${target}: debug information in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
