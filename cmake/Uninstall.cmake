# Undoes cmake --install of the build it lies in (copied there as
# uninstall.cmake):
#   cmake -P BUILD/uninstall.cmake
# removes each file the install wrote (install_manifest.txt), then each
# folder the install created (install_folders.txt, cmake/InstallFolders.cmake),
# deepest first, where nothing else has been put since.
set(build "${CMAKE_CURRENT_LIST_DIR}")
if(NOT EXISTS "${build}/install_manifest.txt")
  message(FATAL_ERROR "uninstall: nothing to remove: ${build}/install_manifest.txt is missing "
                      "(cmake --install ${build} writes it)")
endif()
file(STRINGS "${build}/install_manifest.txt" files)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

set(folders "")
if(EXISTS "${build}/install_folders.txt")
  file(STRINGS "${build}/install_folders.txt" folders)
endif()
# A folder sorts before what it holds: the reverse order is deepest first.
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB held LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(NOT held)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${build}/install_manifest.txt" "${build}/install_folders.txt")
