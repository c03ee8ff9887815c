# The Windows program love-show-make copies for a .exe, as the Debian package carries it: this
# source tree cross-built with mingw-w64 into a folder of the Linux build (configured there the
# first time), only its love-show target, then stripped like the package's other programs.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DTOOLCHAIN=... -DSTRIP=... -DOUTPUT=...
#         [-DLAUNCHER=ccache] -P windows_template.cmake
foreach(needed SOURCE_DIR BUILD_DIR GENERATOR TOOLCHAIN STRIP OUTPUT)
  if(NOT ${needed})
    message(FATAL_ERROR "windows_template.cmake: ${needed} is not set")
  endif()
endforeach()

if(NOT EXISTS ${BUILD_DIR}/CMakeCache.txt)
  set(launch)
  if(LAUNCHER)
    set(launch -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
  endif()
  # As the windows preset builds it, without the tests, which would need Wine to be listed.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR} --toolchain ${TOOLCHAIN}
            -DCMAKE_BUILD_TYPE=Release -DLOVE_BUILD_TESTS=OFF -DLOVE_BUILD_BENCH=OFF ${launch}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
message(STATUS "Cross-building love-show.exe in ${BUILD_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target love-show COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${STRIP} -o ${OUTPUT} ${BUILD_DIR}/love-show.exe COMMAND_ERROR_IS_FATAL ANY)
