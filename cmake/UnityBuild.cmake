# The test build compiles its sources in batches of eight (CMAKE_UNITY_BUILD, set by test.sh):
# each batch parses Qt's and GoogleTest's headers once instead of eight times, which makes the
# build much cheaper on a small machine (docs/performance.md). Included after every
# folder has been added; without CMAKE_UNITY_BUILD it changes nothing.

# Sources compiled on their own: each defines, in its unnamed namespace, a name that another
# source of the same library or test program defines too, or (the model-server interface) a
# member "signals" that Qt's headers before it make a keyword. A new collision shows as a
# "redefinition" error in the test build, or as an unused-function warning where a call now
# finds another source's function of the same name first: the source then belongs here.
set(_sw_unity_alone
  layoutor/CUserInterfaceFile.cpp
  layoutor/UserInterfaceDocument.cpp
  platform/src/MessageService.cpp
  platform/src/Settings.cpp
  postfach/UnreachableServer.cpp
  simgate/CSimgateApp.cpp
  simgate/CSimgateApp_Binding.cpp
  simgate/CSimgateApp_Exchange.cpp
  simgate/CSimgateApp_Upload.cpp
  simgate/MDI.cpp
  simgate/MdiSignalOperations.cpp
  tafelix/CTafelixRegisterDlg.cpp
  tests/platform/FolderHandleTest.cpp
  tests/platform/JournaledFileBatchTest.cpp
  tests/simgate/MdiModelRequestsTest.cpp
  tests/simgate/MdiSignalRequestsTest.cpp
  tests/simgate/UdpTransportTest.cpp
  tests/sonnwacht/data/CErtragFileTest.cpp
  tests/sonnwacht/data/DayFileLineReadingTest.cpp
  tests/sonnwacht/jobs/MailWriteFailureTest.cpp
  tests/sonnwacht/shell/CommandLineTest.cpp
  tests/sonnwacht/shell/KilledSaveAsTest.cpp
  tests/sonnwacht/shell/MeterDialogsTest.cpp
  tests/webpane/BrowserTest.cpp
  tests/webpane/PageTextsTest.cpp)

# Source properties belong to the folder whose targets use the source: set them in every folder.
function(_sw_folders_below folder result)
  get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  set(all ${folder})
  foreach(sub IN LISTS below)
    _sw_folders_below(${sub} more)
    list(APPEND all ${more})
  endforeach()
  set(${result} ${all} PARENT_SCOPE)
endfunction()

if(CMAKE_UNITY_BUILD)
  _sw_folders_below(${CMAKE_SOURCE_DIR} _sw_folders)
  list(TRANSFORM _sw_unity_alone PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${_sw_unity_alone} DIRECTORY ${_sw_folders}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
