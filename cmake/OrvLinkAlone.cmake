# orv_link_alone(LIBRARY): the program link_alone_LIBRARY, which links every object file of
# LIBRARY (whole archive, used or not) over only what LIBRARY itself links. A static library
# otherwise brings only the objects a program uses, so a call from an unused file to a library
# above goes unseen; here it fails the build, naming the symbol. A test runs the program, so its
# object files' static initialisers run once without the layers above.
function(orv_link_alone lib)
  set(main ${CMAKE_CURRENT_BINARY_DIR}/link_alone_main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(link_alone_${lib} ${main})
  target_link_libraries(link_alone_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  add_test(NAME link_alone_${lib} COMMAND link_alone_${lib})
endfunction()
