# Installs the build under a fresh prefix and checks what the desktop needs is there and valid.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
set(expected
  bin/corvelle
  bin/corvelle-osascript
  bin/corvelle-mail
  bin/CorvelleExtension
  share/applications/com.lumeroc.Corvelle.desktop
  share/icons/hicolor/scalable/apps/com.lumeroc.Corvelle.svg)
foreach(path IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/com.lumeroc.Corvelle.desktop entry)
foreach(line "Exec=corvelle %u" "MimeType=x-scheme-handler/corvelle;" "Icon=com.lumeroc.Corvelle")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the installed desktop entry lacks \"${line}\"")
  endif()
endforeach()
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/com.lumeroc.Corvelle.desktop RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate refused the installed entry")
endif()
