# The test build compiles its sources in batches of eight (CMAKE_UNITY_BUILD, set by test.sh):
# each batch parses Qt's and GoogleTest's headers once instead of eight times, which makes the
# build much cheaper on a small machine (docs/performance.md). Included after every
# folder has been added; without CMAKE_UNITY_BUILD it changes nothing.

# Sources compiled on their own, each with the reason: a name it keeps to itself (unnamed
# namespace, static, a constant) that another source of the same library or test program defines
# too, or the model-server interface's MDI.h, whose member and parameters named "signals" Qt's
# headers before it in a batch make a keyword. Two sources of one batch that share such a name
# either fail to compile or, for functions of different parameters, become overloads of each
# other, and a call may silently take the other source's: the test
# UnityBatches.NoTwoSourcesOfABatchDefineOneInternalName (tests/UnityBatchTest.cpp) reads the
# batches CMake writes (Unity/unity_<n>_cxx.cxx in each target's folder) and names every such
# pair. Then rename one of the two, or add the source here with its reason.
set(_sw_unity_alone
  layoutor/CUserInterfaceFile.cpp                  # kOpenError: CDataPropertiesFile.cpp
  platform/src/MessageService.cpp                  # gMutex: Clock.cpp, Trace.cpp
  platform/src/Settings.cpp                        # gMutex: Clock.cpp, Trace.cpp
  postfach/UnreachableServer.cpp                   # lowerCase: FetchFailureText.cpp
  simgate/CSimgateApp.cpp                          # MDI.h's "signals"
  simgate/CSimgateApp_Binding.cpp                  # MDI.h's "signals"
  simgate/CSimgateApp_Exchange.cpp                 # MDI.h's "signals"
  simgate/CSimgateApp_Upload.cpp                   # MDI.h's "signals"
  simgate/MDI.cpp                                  # MDI.h's "signals"
  simgate/MdiSignalOperations.cpp                  # MDI.h's "signals"; readInt: MdiModelOperations.cpp
  tafelix/CTafelixRegisterDlg.cpp                  # templateSize: CTafelixDlg.cpp
  tests/platform/FolderHandleTest.cpp              # writeFile: AtomicFileBatchTest.cpp
  tests/platform/JournaledFileBatchTest.cpp        # writeFile: AtomicFileBatchTest.cpp
  tests/simgate/MdiModelRequestsTest.cpp           # MDI.h's "signals" (MdiFixture.h)
  tests/simgate/MdiSignalRequestsTest.cpp          # MDI.h's "signals" (MdiFixture.h)
  tests/simgate/UdpTransportTest.cpp               # MDI.h's "signals" (MdiFixture.h)
  tests/sonnwacht/data/CErtragFileTest.cpp         # Day: CWrDataFileTest.cpp
  tests/sonnwacht/data/DayFileLineReadingTest.cpp  # header, timeText: CWrDataFileTest.cpp
  tests/sonnwacht/jobs/MailWriteFailureTest.cpp    # kDone: MailAccessTest.cpp
  tests/sonnwacht/shell/CommandLineTest.cpp        # ProgramEnd: ProgramTest.cpp; readFile: InterruptedChangeTest.cpp
  tests/sonnwacht/shell/KilledSaveAsTest.cpp       # snapshot: ProjectCommandsTest.cpp
  tests/sonnwacht/shell/MeterDialogsTest.cpp       # save: MainWindowScreenshotTest.cpp
  tests/webpane/BrowserTest.cpp                    # kLogger: CommandQueueTest.cpp
  tests/webpane/PageTextsTest.cpp)                 # fixture: PageHelperTest.cpp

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
