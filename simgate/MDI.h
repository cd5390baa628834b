#pragma once
// The model-server interface: plain C functions with the prefix MDI_. Every call but
// MDI_DLL_Version and MDI_Init sends one request to UDP port 5000 of the server set by MDI_Init
// and waits at most a second for the reply (MDI_Get_Output one request per signal).
//
// Conventions:
// - The result is 0 success, 1 program error (a missing pointer or a refused argument),
//   3 transport failure, 4 unreadable transport error, 6 server error, 7 unexpected reply.
// - msg and msgLen close every argument list (MDI_Ping takes them first): the message buffer
//   and the most characters to write into it; the buffer holds msgLen + 1. On success it
//   reads "OKAY", otherwise the English reason. Without a message buffer the result is 1.
// - A negative model number means the default model set by MDI_Init.
// - Out-arguments are written on success only, except where a function says otherwise.
// - Texts sent to the server must not hold ":" or a line break, and numbers must be finite:
//   such a call returns 1 with "Program failed: invalid argument (<operation>)" and sends
//   nothing.
//
// Example:
//   char msg[200];
//   MDI_Init(0, "192.168.1.20", msg, 190);
//   char version[64];
//   if (MDI_Ping(msg, 190, version, 63) == 0) ...

extern "C" {

struct MDIModelInfo {
    char text[129];   // the second text of the model information
    char name[129];   // the model's name
    int state;        // the server's state code; its low three bits: 0 stopped, 1 running,
                      // 2 overrunning, 3 initializing, 4 init error, 5 to 7 unknown
};

struct MDIModelTime {
    double time1;
    double time2;
    int overrunning;  // 1 when the state's low three bits are 2
    long counter1;
    long counter2;
};

struct MDISignalData {
    double time;      // model time of the values
    double* values;   // the caller's value array
    int numData;      // how many values it holds
};

struct MDILevelTriggerSpec {
    int signal;
    double level;
    int mode;         // 0 to 2; any other value is sent as 0
};

struct MDITriggerSignals {
    int value1;       // sent unchanged
    int value2;       // sent unchanged
    int* signals;     // the signals to record
    int count;        // how many the list holds
};

struct MDIStimuliFileInfo {
    char name[256];
    int value1;
    int value2;
    int value3;
};

// 3.1, the version of this client.
double MDI_DLL_Version(void);
// Sets the server address (at most 16 characters) and, for model >= 0, the default model.
// A negative model gives 1 with "MDIInit(): Invalid Model ID!" and still sets the address.
// Sends nothing.
int MDI_Init(int model, const char* address, char* msg, int msgLen);
// The server's version text into version (nothing copied when it is missing).
int MDI_Ping(char* msg, int msgLen, char* version, int versionLen);
int MDI_GetConfig(int config[2], char* msg, int msgLen);
int MDI_SetConfig(const int config[2], char* msg, int msgLen);
// Name and text are copied as they are read, also when the state field is missing after them.
int MDI_Model_Info(int model, MDIModelInfo* info, char* msg, int msgLen);
// Times and counters are set to -1 before the request.
int MDI_Model_Time(int model, MDIModelTime* time, char* msg, int msgLen);
// Mode 0 installs the archive at path on the server's machine (extra ignored); mode 1 sends
// extra as well. The request holds at most 515 characters.
int MDI_Install_Model(const char* extra, int mode, const char* path, char* msg, int msgLen);
int MDI_Delete_Model(int model, char* msg, int msgLen);
int MDI_Start(int model, char* msg, int msgLen);
int MDI_Stop(int model, char* msg, int msgLen);
// The model's number of input and output signals.
int MDI_Dim_IO(int model, int* inputs, int* outputs, char* msg, int msgLen);
// Kind 0 asks an input's name, any other kind an output's; signals count from 1.
int MDI_Name_IO(int model, int kind, int signal, char* name, int nameLen, char* msg, int msgLen);

// One request per signal; count must equal data->numData. A reply for one signal that does
// not fit leaves its value unchanged and the call goes on; the last signal's reply decides.
int MDI_Get_Output(int model, MDISignalData* data, const int* signals, int count, char* msg,
                   int msgLen);
int MDI_Get_Input(int model, int signal, double* value, char* msg, int msgLen);
int MDI_Set_Input(int model, int signal, double value, char* msg, int msgLen);
int MDI_Save_Input(int model, char* msg, int msgLen);
int MDI_Level_Trigger(int model, int* trigger, const MDILevelTriggerSpec* spec,
                      const MDITriggerSignals* signals, char* msg, int msgLen);
// switchSpec[0]: 0 or 1; any other value is sent as 0.
int MDI_Switch_Trigger(int model, int* trigger, const int* switchSpec,
                       const MDITriggerSignals* signals, char* msg, int msgLen);
// trigger[0] the trigger number, trigger[1] its kind.
int MDI_Start_Trigger(int model, const int trigger[2], char* msg, int msgLen);
int MDI_Stop_Trigger(int model, const int trigger[2], char* msg, int msgLen);
int MDI_Delete_Trigger(int model, int trigger, char* msg, int msgLen);
int MDI_Trigger_Buffer_Info(int model, int trigger, int* count, char* msg, int msgLen);
// The first numData values are cleared before the request.
int MDI_Get_Buffer_Data(int model, int trigger, MDISignalData* data, char* msg, int msgLen);
// rowsRead receives 0 on every failure; the rows read so far stay.
int MDI_Get_Buffer_DataArray(int model, int trigger, MDISignalData* rows, int rowCount,
                             int* rowsRead, char* msg, int msgLen);
int MDI_Stimulifile_Load(int model, int a, const char* file, int b, int c, char* msg, int msgLen);
int MDI_Stimulifile_GetBlocks(int model, int* count, int* blocks, int capacity, char* msg,
                              int msgLen);
int MDI_Stimulifile_Status(int model, int a, int* status, char* msg, int msgLen);
// A reply that ends before the three integers gives 1 and an empty message; the fields read so
// far stay in the record.
int MDI_Stimulifile_Info(int model, int a, MDIStimuliFileInfo* info, char* msg, int msgLen);

} // extern "C"
