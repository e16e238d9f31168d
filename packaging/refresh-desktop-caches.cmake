# Run by `cmake --install`: after a real install the desktop's caches learn the new types, entry
# and icon. A staged install (DESTDIR) is not where the desktop looks, so it leaves them alone.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install: desktop caches not refreshed (run update-mime-database, "
                 "update-desktop-database and gtk-update-icon-cache after copying it into place)")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
foreach(step "update-mime-database;${share}/mime"
             "update-desktop-database;${share}/applications"
             "gtk-update-icon-cache;-q;-t;-f;${share}/icons/hicolor")
  list(POP_FRONT step tool)
  find_program(tool_path "${tool}")
  if(tool_path)
    execute_process(COMMAND "${tool_path}" ${step} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(WARNING "${tool} failed (${result}); the desktop may not know Brellonwick's files yet")
    endif()
  else()
    message(STATUS "${tool} not found: its cache was not refreshed")
  endif()
  unset(tool_path CACHE)
  unset(tool_path)
endforeach()
