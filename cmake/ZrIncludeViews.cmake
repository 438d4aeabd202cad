# zr_include_view(OUT NAME FOLDER...): a folder in the build tree that holds links to the named
# source folders (paths from the source root, such as host or exporter/core) and nothing else.
# A target whose include folders are views can include the headers of those folders alone, so
# an include of any other folder fails to build.
function(zr_include_view out name)
  set(view ${PROJECT_BINARY_DIR}/include-views/${name})
  foreach(folder ${ARGN})
    # A header of a folder the view links already is in it: a link of its own would be made
    # through the folder's link, over the source file.
    set(covered FALSE)
    foreach(other ${ARGN})
      string(FIND "${folder}" "${other}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()
