# Run by cmake --install before it writes a file (cmake/Install.cmake):
# notes in FOLDER_LIST each folder that the install is about to create,
# that is each folder of VORPA_INSTALL_FOLDERS (relative to the install
# prefix, or absolute) and each of its parents that does not exist yet.
# Those folders are ours: the uninstall (cmake/Uninstall.cmake) removes them
# again once it has emptied them. Folders that were there before stay.
set(noted "")
if(EXISTS "${FOLDER_LIST}")
  file(STRINGS "${FOLDER_LIST}" noted)
endif()
foreach(folder IN LISTS VORPA_INSTALL_FOLDERS)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  set(folder "$ENV{DESTDIR}${folder}")
  while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
    list(APPEND noted "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES noted)
list(JOIN noted "\n" lines)
file(WRITE "${FOLDER_LIST}" "${lines}\n")
