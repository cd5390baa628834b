// The MDI_ exports: each checks its pointers, runs one protocol operation and on success leaves
// "OKAY" in the caller's message buffer.
#include "MDI.h"

#include "MdiOperations.h"

// Each export keeps its C name and default visibility, so it stays visible even when the library
// hides symbols by default.
#define SIMGATE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using simgate::MDIReply;

// Runs one operation with a fresh reply context. No message buffer: 1 without a message.
template <class Operation>
int runCall(char* msg, int msgLen, Operation&& operation)
{
    // With no buffer there is nowhere to put a reason, so the call returns at once without running
    // the operation.
    if (!msg)
        return simgate::MdiProgramError;
    // Each call builds its own reply, so no message, reply text or server error code carries over
    // between calls.
    MDIReply reply(msg, msgLen);
    const int result = operation(reply);
    // Only a success result overwrites the message with "OKAY". Any other result keeps whatever
    // message the operation set, including an empty one.
    if (result == simgate::MdiOk)
        reply.okay();
    return result;
}

} // namespace

SIMGATE_EXPORT double MDI_DLL_Version(void)
{
    // Answered locally without any request, and unaffected by MDI_Init.
    return 3.1;
}

SIMGATE_EXPORT int MDI_Init(int model, const char* address, char* msg, int msgLen)
{
    // The lambdas capture the arguments by reference. runCall calls them before it returns, so
    // those references stay valid throughout.
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::MDIInit(r, model, address); });
}

SIMGATE_EXPORT int MDI_Ping(char* msg, int msgLen, char* version, int versionLen)
{
    // msg and msgLen come first here, unlike the other exports; version and its length go straight
    // to the operation.
    return runCall(msg, msgLen,
                   [&](MDIReply& r) { return simgate::GetMDIVersion(r, version, versionLen); });
}

SIMGATE_EXPORT int MDI_GetConfig(int config[2], char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // Pointer checks happen inside the operation so that the null-pointer message lands in the
        // caller's buffer while the result is still the program-error code.
        return config ? simgate::GetMDIConfig(r, config) : r.nullPointer("MDI_GetConfig");
    });
}

SIMGATE_EXPORT int MDI_SetConfig(const int config[2], char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        return config ? simgate::SetMDIConfig(r, config) : r.nullPointer("MDI_SetConfig");
    });
}

SIMGATE_EXPORT int MDI_Model_Info(int model, MDIModelInfo* info, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // info is dereferenced only after the check, so the operation always gets a real record.
        return info ? simgate::GetModelInfos(r, model, *info) : r.nullPointer("MDI_Model_Info");
    });
}

SIMGATE_EXPORT int MDI_Model_Time(int model, MDIModelTime* time, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        return time ? simgate::GetModelTimes(r, model, *time) : r.nullPointer("MDI_Model_Time");
    });
}

SIMGATE_EXPORT int MDI_Install_Model(const char* extra, int mode, const char* path, char* msg,
                                     int msgLen)
{
    // extra and path are passed on unchecked here; mode picks how the operation uses them.
    return runCall(msg, msgLen,
                   [&](MDIReply& r) { return simgate::InstallModel(r, extra, mode, path); });
}

SIMGATE_EXPORT int MDI_Delete_Model(int model, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::DeleteModel(r, model); });
}

SIMGATE_EXPORT int MDI_Start(int model, char* msg, int msgLen)
{
    // Start and Stop share one operation, told apart by the last argument: 1 to start, 0 to stop.
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::StartStopModel(r, model, 1); });
}

SIMGATE_EXPORT int MDI_Stop(int model, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::StartStopModel(r, model, 0); });
}

SIMGATE_EXPORT int MDI_Dim_IO(int model, int* inputs, int* outputs, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // Both counts are checked before anything is sent, and either missing gives the same
        // message.
        if (!inputs || !outputs)
            return r.nullPointer("MDI_Dim_IO");
        return simgate::GetModelSignalDimensions(r, model, *inputs, *outputs);
    });
}

SIMGATE_EXPORT int MDI_Name_IO(int model, int kind, int signal, char* name, int nameLen, char* msg,
                               int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        if (!name)
            return r.nullPointer("MDI_Name_IO");
        // The caller's 0 or nonzero is mapped to the library's own codes, so kind 5, for example,
        // asks an output's name.
        const int kindCode = kind == 0 ? simgate::kInputNameKind : simgate::kOutputNameKind;
        return simgate::GetModelSignalName(r, model, kindCode, signal, name, nameLen);
    });
}

SIMGATE_EXPORT int MDI_Get_Output(int model, MDISignalData* data, const int* signals, int count,
                                  char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        if (!data)
            return r.nullPointer("MDI_Get_Output");
        // The length check comes before any request, so a mismatch sends nothing. For count 3 and
        // numData 2, the result is 1 with that message.
        if (count != data->numData)
            return r.programError("Error: SignalList length not equal with Data->numData");
        return simgate::GetModelOutValues(r, model, *data, signals, count);
    });
}

SIMGATE_EXPORT int MDI_Get_Input(int model, int signal, double* value, char* msg, int msgLen)
{
    return runCall(msg, msgLen,
                   [&](MDIReply& r) { return simgate::GetModelInValues(r, model, signal, value); });
}

SIMGATE_EXPORT int MDI_Set_Input(int model, int signal, double value, char* msg, int msgLen)
{
    return runCall(msg, msgLen,
                   [&](MDIReply& r) { return simgate::SetModelInValues(r, model, signal, value); });
}

SIMGATE_EXPORT int MDI_Save_Input(int model, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::SaveModelInValues(r, model); });
}

SIMGATE_EXPORT int MDI_Level_Trigger(int model, int* trigger, const MDILevelTriggerSpec* spec,
                                     const MDITriggerSignals* signals, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // All three pointers are checked together and report the same operation name.
        if (!trigger || !spec || !signals)
            return r.nullPointer("MDI_Level_Trigger");
        return simgate::LevelTrigger(r, model, *trigger, *spec, *signals);
    });
}

SIMGATE_EXPORT int MDI_Switch_Trigger(int model, int* trigger, const int* switchSpec,
                                      const MDITriggerSignals* signals, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        if (!trigger || !switchSpec || !signals)
            return r.nullPointer("MDI_Switch_Trigger");
        // Only the first element of switchSpec is read and passed on.
        return simgate::SwitchTrigger(r, model, *trigger, switchSpec[0], *signals);
    });
}

SIMGATE_EXPORT int MDI_Start_Trigger(int model, const int trigger[2], char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // The two-element trigger array is passed on whole; 1 selects start.
        return trigger ? simgate::StartStopTrigger(r, model, trigger, 1)
                       : r.nullPointer("MDI_Start_Trigger");
    });
}

SIMGATE_EXPORT int MDI_Stop_Trigger(int model, const int trigger[2], char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // This works like MDI_Start_Trigger, with 0 selecting stop.
        return trigger ? simgate::StartStopTrigger(r, model, trigger, 0)
                       : r.nullPointer("MDI_Stop_Trigger");
    });
}

SIMGATE_EXPORT int MDI_Delete_Trigger(int model, int trigger, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) { return simgate::DeleteTrigger(r, model, trigger); });
}

SIMGATE_EXPORT int MDI_Trigger_Buffer_Info(int model, int trigger, int* count, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // The count is written through the reference the operation receives.
        return count ? simgate::TriggerBufferInfo(r, model, trigger, *count)
                     : r.nullPointer("MDI_Trigger_Buffer_Info");
    });
}

SIMGATE_EXPORT int MDI_Get_Buffer_Data(int model, int trigger, MDISignalData* data, char* msg,
                                       int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        return data ? simgate::GetBufferData(r, model, trigger, *data)
                    : r.nullPointer("MDI_Get_Buffer_Data");
    });
}

SIMGATE_EXPORT int MDI_Get_Buffer_DataArray(int model, int trigger, MDISignalData* rows,
                                            int rowCount, int* rowsRead, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // Each missing pointer is checked separately before rowCount reaches the operation.
        if (!rows)
            return r.nullPointer("MDI_Get_Buffer_Data");
        if (!rowsRead)
            return r.nullPointer("MDI_Get_Buffer_DataArray");
        return simgate::GetBufferDataArray(r, model, trigger, rows, rowCount, *rowsRead);
    });
}

SIMGATE_EXPORT int MDI_Stimulifile_Load(int model, int a, const char* file, int b, int c, char* msg,
                                        int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // Only file is checked here; the integers a, b and c are passed on unchanged.
        return file ? simgate::LoadStimuliFile(r, model, a, file, b, c)
                    : r.nullPointer("MDI_Stimulifile_Load");
    });
}

SIMGATE_EXPORT int MDI_Stimulifile_GetBlocks(int model, int* count, int* blocks, int capacity,
                                             char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // count and blocks are checked together; capacity is passed on with blocks unchecked.
        if (!count || !blocks)
            return r.nullPointer("MDI_Stimulifile_GetBlocks");
        return simgate::GetStimuliFileBlocks(r, model, *count, blocks, capacity);
    });
}

SIMGATE_EXPORT int MDI_Stimulifile_Status(int model, int a, int* status, char* msg, int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        return status ? simgate::GetStimuliFileStatus(r, model, a, *status)
                      : r.nullPointer("MDI_Stimulifile_Status");
    });
}

SIMGATE_EXPORT int MDI_Stimulifile_Info(int model, int a, MDIStimuliFileInfo* info, char* msg,
                                        int msgLen)
{
    return runCall(msg, msgLen, [&](MDIReply& r) {
        // The record is passed by reference, so fields the operation has already filled stay in
        // the caller's record.
        return info ? simgate::GetStimuliFileInfo(r, model, a, *info)
                    : r.nullPointer("MDI_Stimulifile_Info");
    });
}
