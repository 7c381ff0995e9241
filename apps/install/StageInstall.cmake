# Fills <SHARE>/Korvanta/<title>/Documents and .../AppData for every title: the code-definition files in
# the data folder (read from there as the current directory), the mills' project of the solid verification
# and the 3D cells beside them, the sample programs in the documents. PROGRAMS (when given) gets the 3D
# control's RESOURCE folder of shapes.
string(REPLACE "|" ";" titles "${TITLES}")
file(GLOB code_files ${SOURCE}/resources/*.cod)
foreach(title ${titles})
  set(base "${SHARE}/Korvanta/${title}")
  file(MAKE_DIRECTORY "${base}/AppData" "${base}/Documents/Samples")
  file(COPY ${code_files} DESTINATION "${base}/AppData")
  if(NOT title MATCHES "lathe")
    file(COPY ${SOURCE}/resources/TESTPREV.PRJ DESTINATION "${base}/AppData")
  endif()
  # The 3D cell of the programs that have one: the cell and the set-up preview's table.
  if(title MATCHES "Zormill$")
    file(COPY ${SOURCE}/resources/cells/ZORMILL.3DC ${SOURCE}/resources/cells/ZORMILLTABLE.3DC DESTINATION "${base}/AppData")
  elseif(title MATCHES "Kavmill$")
    file(COPY ${SOURCE}/resources/cells/KAVMILL.3DC ${SOURCE}/resources/cells/KAVMILLTABLE.3DC DESTINATION "${base}/AppData")
  elseif(title MATCHES "Pelrouter$")
    file(COPY ${SOURCE}/resources/cells/PELROUTER.3DC ${SOURCE}/resources/cells/PELROUTERTABLE.3DC DESTINATION "${base}/AppData")
  endif()
  if(title MATCHES "Zorlathe$")
    file(COPY ${SOURCE}/resources/cells/ZORLATHE.3DC DESTINATION "${base}/AppData")
  elseif(title MATCHES "Kavlathe$")
    file(COPY ${SOURCE}/resources/cells/KAVLATHE.3DC DESTINATION "${base}/AppData")
  endif()
  # The samples of the program's kind, every one of which runs on a new machine as it is (the stock and tools
  # they are written for are a new machine's): a lathe turns the lathe-*.nc programs; a mill gets the mill
  # programs, not the ones that need settings of their own (sub-programs) nor the settings files of the
  # command-line tools. The Kavmill, whose tool changer the user switches on, also gets the tool-change sample,
  # which changes its tool by hand until then. A file no longer listed goes from the master copy.
  if(EXISTS ${SOURCE}/resources/samples)
    if(title MATCHES "lathe$")
      file(GLOB samples ${SOURCE}/resources/samples/lathe*.nc)
    else()
      set(samples ${SOURCE}/resources/samples/pocket.nc ${SOURCE}/resources/samples/drill.nc
                  ${SOURCE}/resources/samples/island.nc)
      if(title MATCHES "Kavmill$")
        list(APPEND samples ${SOURCE}/resources/samples/toolchange.nc)
      endif()
    endif()
    set(wanted "")
    foreach(sample ${samples})
      get_filename_component(name ${sample} NAME)
      list(APPEND wanted ${name})
    endforeach()
    file(GLOB present LIST_DIRECTORIES false "${base}/Documents/Samples/*")
    foreach(old ${present})
      get_filename_component(name ${old} NAME)
      list(FIND wanted ${name} at)
      if(at EQUAL -1)
        file(REMOVE ${old})
      endif()
    endforeach()
    if(samples)
      file(COPY ${samples} DESTINATION "${base}/Documents/Samples")
    endif()
  endif()
endforeach()

# The 3D control's shapes and bitmaps, found in "RESOURCE" beside the programs.
if(DEFINED PROGRAMS)
  file(GLOB shapes ${SOURCE}/resources/shapes/*)
  list(FILTER shapes EXCLUDE REGEX "\\.md$")
  file(MAKE_DIRECTORY "${PROGRAMS}/RESOURCE")
  file(COPY ${shapes} DESTINATION "${PROGRAMS}/RESOURCE")
  # The 3D control's English messages, read from the programs' folder.
  file(COPY ${SOURCE}/resources/Wy3DSim.ENG DESTINATION "${PROGRAMS}")
endif()
