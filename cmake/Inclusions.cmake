# Layers of the sources, checked on their include lines: app/ (start-up, main window,
# ribbon, commands) sits on top and only selftest/ (which drives the main window) may
# include it besides itself; the screen framework in cadre/ sits below the screens and
# includes neither the screens, the shell nor the self-test. Tests and benchmarks are
# above everything.
# Used by the configuration (ormizan_verifier_inclusions) and by the test
# "couches_des_dossiers": cmake -DSOURCES=<source tree> -P Inclusions.cmake

# Folders (first path part, or "cadre") each rule applies to, and what they may not include.
set(ORMIZAN_REGLES_INCLUSIONS
    "base|zip|core|data|demo|packages|connection|ui|cadre|screens=app/"
    "cadre=screens/|selftest/|connection/ecrans/")

function(ormizan_fautes_inclusions sources resultat)
  set(fautes "")
  foreach(regle IN LISTS ORMIZAN_REGLES_INCLUSIONS)
    string(REPLACE "=" ";" parties "${regle}")
    list(GET parties 0 dossiers)
    list(GET parties 1 interdits)
    string(REPLACE "|" ";" dossiers "${dossiers}")
    string(REPLACE "|" ";" interdits "${interdits}")
    foreach(dossier IN LISTS dossiers)
      file(GLOB_RECURSE fichiers RELATIVE "${sources}" "${sources}/${dossier}/*.cpp" "${sources}/${dossier}/*.h")
      foreach(f IN LISTS fichiers)
        file(STRINGS "${sources}/${f}" lignes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(l IN LISTS lignes)
          foreach(i IN LISTS interdits)
            string(FIND "${l}" "\"${i}" pos)
            if(NOT pos EQUAL -1)
              string(STRIP "${l}" l)
              string(APPEND fautes "\n  ${f} : ${l}")
            endif()
          endforeach()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(${resultat} "${fautes}" PARENT_SCOPE)
endfunction()

function(ormizan_verifier_inclusions)
  ormizan_fautes_inclusions("${PROJECT_SOURCE_DIR}" fautes)
  if(fautes)
    message(FATAL_ERROR "Inclusions contraires aux couches (app/ au sommet, cadre/ sous les écrans) :${fautes}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT IS_DIRECTORY "${SOURCES}")
    message(FATAL_ERROR "SOURCES ne désigne pas le dossier des sources : « ${SOURCES} »")
  endif()
  ormizan_fautes_inclusions("${SOURCES}" fautes)
  if(fautes)
    message(FATAL_ERROR "Inclusions contraires aux couches (app/ au sommet, cadre/ sous les écrans) :${fautes}")
  endif()
  message(STATUS "Couches respectées")
endif()
