# Installs the build into a staging folder as a package would (prefix /usr), then checks the
# files a desktop needs with desktop-file-validate and appstreamcli.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(usr ${STAGE}/usr)
foreach(path
        bin/orvane-selector
        bin/orvane-select
        share/man/man1/orvane-select.1.gz
        share/man/man1/orvane-selector.1.gz
        share/doc/orvane-selector/copyright
        share/doc/orvane-selector/changelog.gz
        share/applications/example.orvane.selector.desktop
        share/metainfo/example.orvane.selector.metainfo.xml
        share/icons/hicolor/scalable/apps/example.orvane.selector.svg
        share/icons/hicolor/48x48/apps/example.orvane.selector.png
        share/icons/hicolor/256x256/apps/example.orvane.selector.png)
    if(NOT EXISTS ${usr}/${path})
        message(FATAL_ERROR "not installed: /usr/${path}")
    endif()
endforeach()
# The program finds its plugins (the web view, the index window) by the same relative path
# as in the build tree.
set(plugins)
foreach(name orvane_webview orvane_indexwindow)
    file(GLOB plugin ${usr}/bin/${PLUGIN_FROM_PROGRAM}/lib${name}.so)
    if(NOT plugin)
        message(FATAL_ERROR "the plugin ${name} is not at bin/${PLUGIN_FROM_PROGRAM}")
    endif()
    list(APPEND plugins ${plugin})
endforeach()
# The installed binaries use the system's libraries: no run path sends the loader elsewhere.
include(${CMAKE_CURRENT_LIST_DIR}/run_path.cmake)
find_program(READELF readelf REQUIRED)
foreach(binary ${usr}/bin/orvane-selector ${usr}/bin/orvane-select ${plugins})
    execute_process(COMMAND ${READELF} --dynamic ${binary} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    fail_on_run_path(${binary} "${dynamic}")
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${usr}/share/applications/example.orvane.selector.desktop
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${usr}/share/metainfo/example.orvane.selector.metainfo.xml
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE ${STAGE} ${STAGE}/*)
list(SORT installed)
string(REPLACE ";" "\n  " installed "${installed}")
message(STATUS "installed:\n  ${installed}")
