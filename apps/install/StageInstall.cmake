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
  # The samples of the program's kind: a lathe turns the lathe-* programs; a mill gets the mill programs that
  # run on a new machine as it is (the stock they are written for is a new machine's), not the ones that need
  # settings of their own (sub-programs) nor the settings files of the command-line tools. The Kavmill, whose
  # tool changer the user switches on, also gets the tool-change sample its guide page follows.
  if(EXISTS ${SOURCE}/resources/samples)
    if(title MATCHES "lathe$")
      file(GLOB samples ${SOURCE}/resources/samples/*)
      list(FILTER samples INCLUDE REGEX "/lathe[^/]*$")
    else()
      set(samples ${SOURCE}/resources/samples/pocket.nc ${SOURCE}/resources/samples/drill.nc
                  ${SOURCE}/resources/samples/island.nc)
      if(title MATCHES "Kavmill$")
        list(APPEND samples ${SOURCE}/resources/samples/toolchange.nc)
      endif()
    endif()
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
