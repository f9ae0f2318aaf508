# Copies the static parts of data/ into the program folder (Data, Help, Save, Certs).
# data/forms is compiled by tools, not copied.
foreach(dir Data Help Save Certs)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir}/ DESTINATION ${DST}/${dir})
  else()
    file(MAKE_DIRECTORY ${DST}/${dir})
  endif()
endforeach()
file(MAKE_DIRECTORY ${DST}/up)
