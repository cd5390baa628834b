#pragma once
// The protocol operations behind the MDI_ exports, one per request kind. Each takes the call's
// reply context, sends its request and parses the reply; it returns the result code and leaves
// the reason in the reply context's message buffer. The exports check their pointer arguments
// before; the operations check only what they alone receive.

#include "MDI.h"
#include "MDIReply.h"

namespace simgate {

// Server and model management.
int MDIInit(MDIReply& reply, int model, const char* address);
int GetMDIVersion(MDIReply& reply, char* version, int versionLength);
int GetMDIConfig(MDIReply& reply, int config[2]);
int SetMDIConfig(MDIReply& reply, const int config[2]);
int GetModelInfos(MDIReply& reply, int model, MDIModelInfo& info);
int GetModelTimes(MDIReply& reply, int model, MDIModelTime& time);
int InstallModel(MDIReply& reply, const char* extra, int mode, const char* path);
int DeleteModel(MDIReply& reply, int model);
int StartStopModel(MDIReply& reply, int model, int start);
int GetModelSignalDimensions(MDIReply& reply, int model, int& inputs, int& outputs);
// kindCode 3 for an input, 4 for an output.
constexpr int kInputNameKind = 3;
constexpr int kOutputNameKind = 4;
int GetModelSignalName(MDIReply& reply, int model, int kindCode, int signal, char* name,
                       int nameLength);

// Signal values, triggers, buffers and stimulus files.
int GetModelOutValues(MDIReply& reply, int model, MDISignalData& data, const int* signals,
                      int count);
int GetModelInValues(MDIReply& reply, int model, int signal, double* value);
// The name of one signal and then its value (an output's into data.values[0], its time into
// data.time), the value only when the name was read. No export uses them.
int GetModelInSignalNameAndValue(MDIReply& reply, int model, int signal, char* name, int nameLength,
                                 double* value);
int GetModelOutSignalNameAndValue(MDIReply& reply, int model, int signal, char* name,
                                  int nameLength, MDISignalData& data);
int SetModelInValues(MDIReply& reply, int model, int signal, double value);
int SaveModelInValues(MDIReply& reply, int model);
int LevelTrigger(MDIReply& reply, int model, int& trigger, const MDILevelTriggerSpec& spec,
                 const MDITriggerSignals& signals);
int SwitchTrigger(MDIReply& reply, int model, int& trigger, int switchValue,
                  const MDITriggerSignals& signals);
int StartStopTrigger(MDIReply& reply, int model, const int trigger[2], int start);
int DeleteTrigger(MDIReply& reply, int model, int trigger);
int TriggerBufferInfo(MDIReply& reply, int model, int trigger, int& count);
int GetBufferData(MDIReply& reply, int model, int trigger, MDISignalData& data);
int GetBufferDataArray(MDIReply& reply, int model, int trigger, MDISignalData* rows,
                       int rowCount, int& rowsRead);
int LoadStimuliFile(MDIReply& reply, int model, int a, const char* file, int b, int c);
int GetStimuliFileBlocks(MDIReply& reply, int model, int& count, int* blocks, int capacity);
int GetStimuliFileStatus(MDIReply& reply, int model, int a, int& status);
int GetStimuliFileInfo(MDIReply& reply, int model, int a, MDIStimuliFileInfo& info);

} // namespace simgate
