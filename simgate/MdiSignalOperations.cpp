// The requests on signal values, triggers, buffers and stimulus files.
#include "MdiOperations.h"

#include "MdiClientSettings.h"
#include "UdpTransport.h"

#include "platform/Numbers.h"

#include <algorithm>

namespace simgate {
namespace {

// Length passed to CopyBoundedText for MDIStimuliFileInfo::name.
constexpr int kStimuliNameLength = 255;

int readInt(const std::string& field)
{
    return static_cast<int>(platform::Numbers::parseInt(field));
}

double readDouble(const std::string& field)
{
    return platform::Numbers::parseDouble(field);
}

// Sends the request and checks the model prefix: 0 to go on parsing, else the result.
int exchangeWithModel(MDIReply& reply, const MDIRequest& request, int m, std::string_view operation)
{
    // Returning a nonzero result from exchange at once keeps the prefix check from overwriting its
    // message.
    if (const int result = reply.exchange(request, operation))
        return result;
    // The request's own command word is passed, so a server error must begin with that word to
    // give 6 rather than 7.
    if (!reply.startsWithPrefix(m))
        return reply.modelReplyFailure(request.word());
    return MdiOk;
}

// Model requests acknowledged by "OKAY..." in the field at index.
int acknowledged(MDIReply& reply, const MDIRequest& request, int m, std::string_view operation,
                 std::size_t index = 1)
{
    if (const int result = exchangeWithModel(reply, request, m, operation))
        return result;
    // With the default index 1, "MOD003:OKAY" passes; LoadStimuliFile asks for index 2 instead.
    return reply.fieldCount() > index && isOkayField(reply.field(index)) ? MdiOk
                                                                         : reply.protocolError();
}

void addSignalList(MDIRequest& request, const MDITriggerSignals& signals)
{
    // count is sent and also bounds the loop, so signals.signals must hold at least count entries;
    // a negative count is sent but adds no signals.
    request.add(signals.value1).add(signals.value2).add(signals.count);
    for (int i = 0; i < signals.count; ++i)
        request.add(signals.signals[i]);
}

// A trigger request answers with the trigger number after the prefix.
int triggerNumber(MDIReply& reply, const MDIRequest& request, int m, int& trigger,
                  std::string_view operation)
{
    if (const int result = exchangeWithModel(reply, request, m, operation))
        return result;
    // Only field 1 is read: "MOD003:12" sets trigger to 12, and trigger is written only on
    // success.
    if (reply.fieldCount() < 2)
        return reply.protocolError();
    trigger = readInt(reply.field(1));
    return MdiOk;
}

} // namespace

int GetModelOutValues(MDIReply& reply, int model, MDISignalData& data, const int* signals,
                      int count)
{
    // data.values must hold at least count doubles.
    if (!signals || !data.values)
        return reply.nullPointer("GetModelOutValues");
    // A count of zero or less returns 7 without sending anything.
    if (count <= 0)
        return reply.protocolError();
    const int m = MdiClientSettings::effectiveModel(model);
    bool lastFits = false;
    double lastTime = 0.0;
    // One request per signal, "_DATA_:m:0:1:signal"; the reply is expected as prefix, 2, time,
    // value.
    for (int i = 0; i < count; ++i) {
        const MDIRequest request = MDIRequest("_DATA_").add(m).add(0).add(1).add(signals[i]);
        // A transport or prefix failure on any signal stops the loop at once, and values already
        // stored stay.
        if (const int result = exchangeWithModel(reply, request, m, "GetModelOutValues"))
            return result;
        // A reply that does not fit leaves this value as it was; the last signal decides.
        lastFits = reply.fieldCount() >= 4 && readInt(reply.field(1)) == 2;
        if (lastFits) {
            // Each fitting reply overwrites lastTime, so data.time ends up as the time of the last
            // signal.
            lastTime = readDouble(reply.field(2));
            data.values[i] = readDouble(reply.field(3));
        }
    }
    // Even when earlier replies fit, a misfit on the last signal returns 7 and leaves data.time
    // unchanged.
    if (!lastFits)
        return reply.protocolError();
    data.time = lastTime;
    return MdiOk;
}

int GetModelInValues(MDIReply& reply, int model, int signal, double* value)
{
    if (!value)
        return reply.nullPointer("GetModelInValues");
    const int m = MdiClientSettings::effectiveModel(model);
    const MDIRequest request = MDIRequest("_INFO_").add(1).add(m).add(signal);
    if (const int result = exchangeWithModel(reply, request, m, "GetModelInValues"))
        return result;
    // The reply must be prefix, "P", the same signal, then the value; for signal 5,
    // "MOD002:P:5:1.25" stores 1.25.
    if (reply.fieldCount() < 4 || reply.field(1) != "P" || readInt(reply.field(2)) != signal)
        return reply.protocolError();
    *value = readDouble(reply.field(3));
    return MdiOk;
}

int GetModelInSignalNameAndValue(MDIReply& reply, int model, int signal, char* name, int nameLength,
                                 double* value)
{
    if (!name || !value)
        return reply.nullPointer("GetModelInSignalNameAndValue");
    // The name is requested first; if that fails, no value request is sent and the value is left
    // untouched.
    if (const int result = GetModelSignalName(reply, model, kInputNameKind, signal, name, nameLength))
        return result;
    return GetModelInValues(reply, model, signal, value);
}

int GetModelOutSignalNameAndValue(MDIReply& reply, int model, int signal, char* name,
                                  int nameLength, MDISignalData& data)
{
    if (!name || !data.values)
        return reply.nullPointer("GetModelOutSignalNameAndValue");
    if (const int result = GetModelSignalName(reply, model, kOutputNameKind, signal, name, nameLength))
        return result;
    // The single signal is passed by address as a one-element list, so data.values[0] receives the
    // value and data.time its time.
    return GetModelOutValues(reply, model, data, &signal, 1);
}

int SetModelInValues(MDIReply& reply, int model, int signal, double value)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // Example: model 3, signal 5, value 1.5 sends "_PARA_:3:5:1.500000"; a non-finite value makes
    // the request invalid, so it returns 1 unsent.
    return acknowledged(reply, MDIRequest("_PARA_").add(m).add(signal).add(value), m,
                        "SetModelInValues");
}

int SaveModelInValues(MDIReply& reply, int model)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // "_CTRL_:m:0" saves the input values; codes 1 to 4 of _CTRL_ serve the stimulus-file requests
    // below.
    return acknowledged(reply, MDIRequest("_CTRL_").add(m).add(0), m, "SaveModelInValues");
}

int LevelTrigger(MDIReply& reply, int model, int& trigger, const MDILevelTriggerSpec& spec,
                 const MDITriggerSignals& signals)
{
    if (!signals.signals)
        return reply.nullPointer("LevelTrigger");
    const int m = MdiClientSettings::effectiveModel(model);
    // A mode outside 0 to 2 is sent as 0.
    const int mode = spec.mode >= 0 && spec.mode <= 2 ? spec.mode : 0;
    MDIRequest request("_TRIG_");
    // Field order: model, 0, 1 for a level trigger (SwitchTrigger sends 0), then signal, level,
    // mode, then the signal list.
    request.add(m).add(0).add(1).add(spec.signal).add(spec.level).add(mode);
    addSignalList(request, signals);
    return triggerNumber(reply, request, m, trigger, "LevelTrigger");
}

int SwitchTrigger(MDIReply& reply, int model, int& trigger, int switchValue,
                  const MDITriggerSignals& signals)
{
    if (!signals.signals)
        return reply.nullPointer("LevelTrigger");
    const int m = MdiClientSettings::effectiveModel(model);
    MDIRequest request("_TRIG_");
    // Any switchValue other than 0 or 1 is sent as 0.
    request.add(m).add(0).add(0).add(switchValue == 0 || switchValue == 1 ? switchValue : 0);
    addSignalList(request, signals);
    return triggerNumber(reply, request, m, trigger, "SwitchTrigger");
}

int StartStopTrigger(MDIReply& reply, int model, const int trigger[2], int start)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // trigger[1] picks the code: 1 gives 3, 2 gives 4, anything else 1. For example, {7, 2} with
    // start gives "_TRIG_:m:4:7:1".
    const int code = trigger[1] == 1 ? 3 : trigger[1] == 2 ? 4 : 1;
    return acknowledged(reply, MDIRequest("_TRIG_").add(m).add(code).add(trigger[0]).add(start ? 1 : 0),
                        m, "StartStopTrigger");
}

int DeleteTrigger(MDIReply& reply, int model, int trigger)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // Code 2 of _TRIG_ deletes a trigger; code 0 creates one, and codes 1, 3 and 4 start or stop
    // one.
    return acknowledged(reply, MDIRequest("_TRIG_").add(m).add(2).add(trigger), m, "DeleteTrigger");
}

int TriggerBufferInfo(MDIReply& reply, int model, int trigger, int& count)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // _DATA_ codes: 0 live values, 1 the buffer count, 2 one buffered row, 3 many rows.
    const MDIRequest request = MDIRequest("_DATA_").add(m).add(1).add(trigger);
    if (const int result = exchangeWithModel(reply, request, m, "TriggerBufferInfo"))
        return result;
    if (reply.fieldCount() < 2)
        return reply.protocolError();
    count = readInt(reply.field(1));
    return MdiOk;
}

int GetBufferData(MDIReply& reply, int model, int trigger, MDISignalData& data)
{
    if (!data.values)
        return reply.nullPointer("GetBufferData");
    // values are zeroed first, so any later failure leaves them at 0; a negative numData clears
    // nothing.
    std::fill(data.values, data.values + std::max(0, data.numData), 0.0);
    const int m = MdiClientSettings::effectiveModel(model);
    const MDIRequest request = MDIRequest("_DATA_").add(m).add(2).add(trigger);
    if (const int result = exchangeWithModel(reply, request, m, "GetBufferData"))
        return result;
    if (reply.fieldCount() < 3)
        return reply.protocolError();
    // n counts the time plus the values of a row, so a row carries n - 1 values.
    const int n = readInt(reply.field(1));
    if (n < 1)
        return reply.protocolError();
    data.time = readDouble(reply.field(2));
    // At most numData values are read: n = 5 with numData 2 reads fields 3 and 4 only, and n = 1
    // reads none.
    const int k = std::min(n - 1, data.numData);
    int read = 0;
    for (; read < k && reply.fieldCount() > static_cast<std::size_t>(3 + read); ++read)
        data.values[read] = readDouble(reply.field(3 + read));
    // If the reply has fewer than k values, 7 is returned, but the values already read stay
    // stored.
    return read == k ? MdiOk : reply.protocolError();
}

int GetBufferDataArray(MDIReply& reply, int model, int trigger, MDISignalData* rows,
                       int rowCount, int& rowsRead)
{
    // rowsRead is reset first, so every failure reports 0 rows.
    rowsRead = 0;
    for (int j = 0; j < rowCount; ++j)
        if (!rows[j].values && rows[j].numData != 0)
            return reply.nullPointer("GetBufferDataArray");
    const int m = MdiClientSettings::effectiveModel(model);
    // "_DATA_:m:3:trigger:6:rowCount"; a rowCount below 1 is still sent, and 7 is returned after
    // the reply.
    const MDIRequest request = MDIRequest("_DATA_").add(m).add(3).add(trigger).add(6).add(rowCount);
    if (const int result = exchangeWithModel(reply, request, m, "GetBufferDataArray"))
        return result;
    if (reply.fieldCount() < 2 || rowCount < 1)
        return reply.protocolError();
    const int n = readInt(reply.field(1));
    if (n < 1)
        return reply.protocolError();
    // Every row of the reply is a time and n - 1 values; each row takes as many as its own
    // array holds and the rest are passed over, so the next row starts at its own time.
    const int perRow = n - 1;
    std::size_t next = 2;
    int read = 0;
    bool lastRowFull = false;
    // The loop stops at rowCount or when the reply's fields run out, so fewer rows than asked can
    // still succeed.
    for (int j = 0; j < rowCount && next < reply.fieldCount(); ++j) {
        MDISignalData& row = rows[j];
        // room clamps numData into 0..perRow: numData 10 with n = 4 stores 3 values, and numData
        // -1 stores none.
        const int room = std::clamp(row.numData, 0, perRow);
        // Each row advances one time field plus perRow value fields, whatever its room, so the
        // next row stays aligned.
        row.time = readDouble(reply.field(next++));
        int given = 0;
        for (; given < perRow && next < reply.fieldCount(); ++given) {
            const double value = readDouble(reply.field(next++));
            if (given < room)
                row.values[given] = value;
        }
        // Example with perRow 3 and room 2: a row cut after two values still counts as full, but
        // one cut after a single value does not.
        lastRowFull = given >= room;
        ++read;
    }
    // Earlier rows that were cut short do not fail the call; only the last row read decides.
    if (read == 0 || !lastRowFull)
        return reply.protocolError();
    rowsRead = read;
    return MdiOk;
}

int LoadStimuliFile(MDIReply& reply, int model, int a, const char* file, int b, int c)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // Field order: model, 3, a, file, b, -1, c; a null file becomes an empty field, and a file
    // holding ':' or a line break makes the request invalid.
    const MDIRequest request = MDIRequest("_CTRL_").add(m).add(3).add(a).add(file).add(b).add(-1).add(c);
    return acknowledged(reply, request, m, "LoadStimuliFile", 2);
}

int GetStimuliFileBlocks(MDIReply& reply, int model, int& count, int* blocks, int capacity)
{
    const int m = MdiClientSettings::effectiveModel(model);
    if (const int result = exchangeWithModel(reply, MDIRequest("_CTRL_").add(m).add(4), m,
                                             "GetStimuliFileBlocks"))
        return result;
    int taken = 0;
    // Every field after the prefix is read as a block number, up to capacity; extra fields are
    // dropped, and a capacity of 0 or less takes none.
    for (std::size_t i = 1; i < reply.fieldCount() && taken < capacity; ++i)
        blocks[taken++] = readInt(reply.field(i));
    // count is the number stored; a reply of "MOD003" alone gives count 0 and success.
    count = taken;
    return MdiOk;
}

int GetStimuliFileStatus(MDIReply& reply, int model, int a, int& status)
{
    const int m = MdiClientSettings::effectiveModel(model);
    if (const int result = exchangeWithModel(reply, MDIRequest("_CTRL_").add(m).add(2).add(a), m,
                                             "GetStimuliFileStatus"))
        return result;
    if (reply.fieldCount() < 2)
        return reply.protocolError();
    status = readInt(reply.field(1));
    return MdiOk;
}

int GetStimuliFileInfo(MDIReply& reply, int model, int a, MDIStimuliFileInfo& info)
{
    const int m = MdiClientSettings::effectiveModel(model);
    if (const int result = exchangeWithModel(reply, MDIRequest("_CTRL_").add(m).add(1).add(a), m,
                                             "GetStimuliFileInfo"))
        return result;
    // A reply cut short after the prefix is a program error without a message.
    if (reply.fieldCount() < 2)
        return MdiProgramError;
    // The name is filled before the three values are checked, so a short reply still leaves it
    // filled.
    CopyBoundedText(info.name, reply.field(1).c_str(), kStimuliNameLength);
    // The pointers let one loop read fields 2, 3 and 4 in order; a four-field reply sets value1
    // and value2, then returns 1.
    int* const values[] = {&info.value1, &info.value2, &info.value3};
    for (std::size_t i = 0; i < 3; ++i) {
        if (reply.fieldCount() < 3 + i)
            return MdiProgramError;
        *values[i] = readInt(reply.field(2 + i));
    }
    return MdiOk;
}

} // namespace simgate
