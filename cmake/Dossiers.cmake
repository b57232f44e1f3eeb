# One library per folder: each source file of the given libraries is filed under its
# folder (relative to the source tree; a child folder is a folder of its own), and a
# folder whose files feed two libraries stops the configuration with both names and one
# file of each. Generated files (in the build tree) and generator expressions are skipped.
include(${CMAKE_CURRENT_LIST_DIR}/SourcesPropres.cmake)
function(ormizan_verifier_dossiers)
  set(erreurs "")
  set(message "")
  foreach(bibliotheque IN LISTS ARGN)
    ormizan_sources_propres(${bibliotheque} sources)
    foreach(chemin IN LISTS sources)
      cmake_path(GET chemin PARENT_PATH dossier)
      cmake_path(RELATIVE_PATH dossier BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE dossier)
      cmake_path(RELATIVE_PATH chemin BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE fichier)
      string(MAKE_C_IDENTIFIER "${dossier}" cle)
      if(NOT DEFINED bibliotheque_${cle})
        set(bibliotheque_${cle} ${bibliotheque})
        set(fichier_${cle} ${fichier})
      elseif(NOT bibliotheque_${cle} STREQUAL bibliotheque AND NOT "${cle}" IN_LIST erreurs)
        list(APPEND erreurs ${cle})
        string(APPEND message "\n  ${dossier}/ : ${bibliotheque_${cle}} (${fichier_${cle}}) et ${bibliotheque} (${fichier})")
      endif()
    endforeach()
  endforeach()
  if(erreurs)
    message(FATAL_ERROR "Chaque dossier de sources n'alimente qu'une bibliothèque ; ces dossiers en alimentent deux :"
                        "${message}\nRangez les fichiers de l'autre bibliothèque dans un dossier à elle "
                        "(par exemple un sous-dossier nommé d'après ce qu'il contient).")
  endif()
endfunction()
