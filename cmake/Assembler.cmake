# Concatenates the SQL sections (SECTIONS, ';'-separated, in order) into OUT.
set(contenu "")
foreach(f IN LISTS SECTIONS)
  file(READ "${f}" morceau)
  string(APPEND contenu "${morceau}\n")
endforeach()
file(WRITE "${OUT}.tmp" "${contenu}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
