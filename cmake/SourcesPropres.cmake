# Source files of target `cible` written by hand: absolute paths of its sources under the
# source tree; generator expressions and generated files (moc, rcc, configured headers:
# anything in the build tree) are left out.
function(ormizan_sources_propres cible resultat)
  get_target_property(sources ${cible} SOURCES)
  get_target_property(base ${cible} SOURCE_DIR)
  set(propres "")
  foreach(s IN LISTS sources)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE chemin)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${chemin} NORMALIZE genere)
    if(NOT genere)
      list(APPEND propres ${chemin})
    endif()
  endforeach()
  set(${resultat} ${propres} PARENT_SCOPE)
endfunction()
