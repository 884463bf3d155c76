# cmake -DBUILD_DIR=... -DPUBLIC_PROBES=... -DINTERNAL_PROBES=... -DINTERNAL_HEADERS=... -P
# The public probes must build: without them a failing internal probe would prove nothing. Each
# internal probe must fail, and fail because internal/boundary.h is not found.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PUBLIC_PROBES}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a public header does not compile from outside the emulation:\n${output}")
endif()

set(outside)
foreach(probe header IN ZIP_LISTS INTERNAL_PROBES INTERNAL_HEADERS)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # GCC: "internal/boundary.h: No such file or directory"; Clang: "'internal/boundary.h' file
  # not found".
  if(result EQUAL 0 OR NOT output MATCHES "internal/boundary\\.h'?:? (No such file|file not found)")
    list(APPEND outside ${header})
    message("${header} from outside the emulation:\n${output}")
  endif()
endforeach()
if(outside)
  message(FATAL_ERROR "internal headers that do not stop at internal/boundary.h: ${outside}")
endif()
list(LENGTH INTERNAL_PROBES count)
message("every public header compiles from outside; all ${count} internal headers stop at the boundary")
