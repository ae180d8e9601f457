# Fails unless --version and --help are answered on standard output with status 0 where no
# window system is reachable (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM): they must never
# open the window, nor abort for want of a display.
foreach(option --version --help -h)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            --unset=QT_QPA_PLATFORM ${PROGRAM} ${option}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                    TIMEOUT 20)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "orvane-selector ${option}: status ${status}, said: ${out}${err}")
    endif()
    if(option STREQUAL "--version")
        set(expected "^orvane-selector ${VERSION}\n$")
    else()
        set(expected "^Usage: orvane-selector .*--version")
    endif()
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "orvane-selector ${option} wrote: '${out}' (stderr: '${err}')")
    endif()
endforeach()
