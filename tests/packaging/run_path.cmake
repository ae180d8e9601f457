# Fails when `dynamic` (readelf's listing of `binary`'s dynamic section) names a run path.
# Nothing of ours needs one, and an empty entry in one is the current directory.
function(fail_on_run_path binary dynamic)
    if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
        message(FATAL_ERROR "${binary} has a run path: ${CMAKE_MATCH_0}")
    endif()
endfunction()
