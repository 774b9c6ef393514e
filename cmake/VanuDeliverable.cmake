# vanu_deliverable(<target>): the shipped form of setup.exe and Vanu.dll. Sections that nothing
# references are dropped at link time (every Windows object is compiled with function and data
# sections), the C++ run-time's failure reports are the small ones of runtime/, and the debug
# information moves out of the shipped file into <file>.debug beside it, which the file names
# in its .gnu_debuglink section for debuggers.
#
# In the 32-bit test pass (VANU_SHIPPED_BIN_DIR set) the file built here is replaced by the
# shipped one of that folder, so that the tests run exactly what users receive.
function(vanu_deliverable target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vanu_compact_runtime>)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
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
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE_NAME:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "shipped form of ${target}: debug information in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
