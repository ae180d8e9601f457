# Builds the Debian package into a folder of its own and has lintian check it: no error and no
# warning (those we accept are overridden in packaging/lintian-overrides, with the reason).
file(REMOVE_RECURSE ${PACKAGE_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${PACKAGE_DIR}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB package ${PACKAGE_DIR}/*.deb)
if(NOT package)
    message(FATAL_ERROR "cpack made no package in ${PACKAGE_DIR}")
endif()
find_program(LINTIAN lintian REQUIRED)
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --info ${package}
                OUTPUT_VARIABLE said ERROR_VARIABLE errors RESULT_VARIABLE status)
message(STATUS "lintian on ${package}:\n${said}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian finds fault with the package (status ${status}):\n${said}${errors}")
endif()
