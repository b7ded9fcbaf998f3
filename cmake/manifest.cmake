# The list of what an install made, written beside the program's data as
# share/quintaro/install_manifest.txt: the files, then each folder the
# install created (a line ending in "/", deepest first), so that `make
# uninstall` takes away those and no folder that was there before. Paths
# are without DESTDIR, as in CMake's own list.
#
# quintaro_manifest_begin(FOLDER...) comes before the first install rule:
# it notes which of the FOLDERs (under the prefix) and their parents do not
# exist yet. quintaro_manifest_end() comes after the last one.

function(quintaro_manifest_begin)
  set(folders "")
  foreach(folder IN LISTS ARGN)
    string(APPEND folders " \"\${CMAKE_INSTALL_PREFIX}/${folder}\"")
  endforeach()
  install(CODE "
    set(quintaro_manifest \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quintaro/install_manifest.txt\")
    cmake_path(NORMAL_PATH quintaro_manifest)
    set(quintaro_made \"\")
    # A folder of an earlier install over this one is still the install's.
    if(EXISTS \"\$ENV{DESTDIR}\${quintaro_manifest}\")
      file(STRINGS \"\$ENV{DESTDIR}\${quintaro_manifest}\" quintaro_earlier REGEX \"/\$\")
      foreach(folder IN LISTS quintaro_earlier)
        string(REGEX REPLACE \"/\$\" \"\" folder \"\${folder}\")
        if(IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
          list(APPEND quintaro_made \"\${folder}\")
        endif()
      endforeach()
    endif()
    foreach(folder IN ITEMS ${folders})
      cmake_path(NORMAL_PATH folder)
      string(REGEX REPLACE \"(.)/\$\" \"\\\\1\" folder \"\${folder}\")
      while(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\" AND NOT folder STREQUAL \"/\")
        list(APPEND quintaro_made \"\${folder}\")
        cmake_path(GET folder PARENT_PATH folder)
      endwhile()
    endforeach()")
endfunction()

function(quintaro_manifest_end)
  install(CODE "
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${quintaro_manifest}\")
    list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
    list(REMOVE_DUPLICATES quintaro_made)
    # A folder sorts before what is in it: reversed, the deepest come first.
    list(SORT quintaro_made)
    list(REVERSE quintaro_made)
    set(quintaro_lines \"\")
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      string(APPEND quintaro_lines \"\${file}\\n\")
    endforeach()
    foreach(folder IN LISTS quintaro_made)
      string(APPEND quintaro_lines \"\${folder}/\\n\")
    endforeach()
    file(WRITE \"\$ENV{DESTDIR}\${quintaro_manifest}\" \"\${quintaro_lines}\")
    file(CHMOD \"\$ENV{DESTDIR}\${quintaro_manifest}\"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${quintaro_manifest}\")")
endfunction()
