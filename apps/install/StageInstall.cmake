# Fills <SHARE>/Korvanta/<title>/Documents and .../AppData for every title: the code-definition files in
# the data folder (read from there as the current directory), the mills' project of the solid verification
# beside them, the sample programs in the documents.
string(REPLACE "|" ";" titles "${TITLES}")
file(GLOB code_files ${SOURCE}/resources/*.cod)
foreach(title ${titles})
  set(base "${SHARE}/Korvanta/${title}")
  file(MAKE_DIRECTORY "${base}/AppData" "${base}/Documents/Samples")
  file(COPY ${code_files} DESTINATION "${base}/AppData")
  if(NOT title MATCHES "lathe")
    file(COPY ${SOURCE}/resources/TESTPREV.PRJ DESTINATION "${base}/AppData")
  endif()
  if(EXISTS ${SOURCE}/resources/samples)
    file(GLOB samples ${SOURCE}/resources/samples/*)
    if(samples)
      file(COPY ${samples} DESTINATION "${base}/Documents/Samples")
    endif()
  endif()
endforeach()
