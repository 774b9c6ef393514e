# Makes a jar whose bytes depend only on the files it holds:
#   cmake -DJAR=<jar tool> -DOUTPUT=<file.jar> -DDIRECTORY=<folder> -DDATE=<ISO-8601 time>
#         [-DMANIFEST=<manifest file>] [-DPATTERN=<glob, default *>] -P make_jar.cmake
# Every file of DIRECTORY that matches PATTERN goes in, under its path relative to DIRECTORY,
# in sorted order (the order a folder lists its files in differs between folders), with DATE
# as every entry's time (JDK 17's jar --date). No folder entries are written. OUTPUT is
# replaced; on failure the script stops with an error and OUTPUT is gone.
foreach(variable JAR OUTPUT DIRECTORY DATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_jar.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT DEFINED PATTERN)
  set(PATTERN "*")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${DIRECTORY} ${DIRECTORY}/${PATTERN})
if(NOT entries)
  message(FATAL_ERROR "make_jar.cmake: no file matches ${DIRECTORY}/${PATTERN}")
endif()
list(SORT entries)
set(manifest_option --no-manifest)
if(DEFINED MANIFEST)
  set(manifest_option --manifest=${MANIFEST})
endif()
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${JAR} --create --file ${OUTPUT} --date=${DATE} ${manifest_option} ${entries}
  WORKING_DIRECTORY ${DIRECTORY}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "make_jar.cmake: jar failed (${result}) for ${OUTPUT}")
endif()
