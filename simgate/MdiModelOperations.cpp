// The requests that manage the server and its models.
#include "MdiOperations.h"

#include "MdiClientSettings.h"
#include "UdpTransport.h"

#include "platform/Numbers.h"

namespace simgate {
namespace {

// A request whose full text is longer than this many characters is refused before it is sent.
constexpr std::size_t kUploadRequestLimit = 515;
// Buffer length passed to CopyBoundedText for the name and text fields of MDIModelInfo.
constexpr int kModelTextLength = 128;

// The value from platform::Numbers::parseInt is narrowed to int by static_cast.
int readInt(const std::string& field)
{
    return static_cast<int>(platform::Numbers::parseInt(field));
}

// SetConfig, Install and Delete: the command word, then "OKAY..." or a server error.
int acknowledgedByWord(MDIReply& reply, std::string_view word)
{
    // Any reply whose first field is not the command word returns 7, including a server error that
    // begins with another word.
    if (reply.field(0) != word)
        return reply.protocolError();
    // isOkayField looks only at the first four letters, so "OKAY" followed by more text also
    // counts.
    if (reply.fieldCount() >= 2 && isOkayField(reply.field(1)))
        return MdiOk;
    // "UPLOAD:ERROR:code:text" gives 6; any other shape, such as "UPLOAD:FOO", gives 7.
    return reply.isServerError(word) ? reply.serverError() : reply.protocolError();
}

// Model requests acknowledged by "OKAY..." in the field at index after the prefix.
int acknowledgedByModel(MDIReply& reply, std::string_view word, int model, std::size_t index)
{
    if (!reply.startsWithPrefix(model))
        return reply.modelReplyFailure(word);
    // With index 2, "MOD003:5:OKAY" passes; "MOD003:OKAY" fails the count check and gives 7.
    return reply.fieldCount() > index && isOkayField(reply.field(index)) ? MdiOk
                                                                         : reply.protocolError();
}

} // namespace

// Sends no request; it only changes the process-wide settings.
int MDIInit(MDIReply& reply, int model, const char* address)
{
    if (!address)
        return reply.nullPointer("MDIInit");
    // The address is stored before the model is checked, so a negative model still changes the
    // server address while returning 1.
    MdiClientSettings::setServerAddress(address);
    if (model < 0)
        return reply.programError("MDIInit(): Invalid Model ID!");
    // The default stays at its initial -1 until a call here passes a model of 0 or more.
    MdiClientSettings::setDefaultModel(model);
    return MdiOk;
}

int GetMDIVersion(MDIReply& reply, char* version, int versionLength)
{
    // A nonzero result from exchange (transport failure or invalid request) already has its
    // message set and is passed on unchanged.
    if (const int result = reply.exchange(MDIRequest("_PING_"), "GetMDIVersion"))
        return result;
    // On success this function does not call okay(), so the message buffer is left as exchange
    // cleared it.
    if (reply.field(0) == "_PING_") {
        if (reply.fieldCount() < 2)
            return reply.protocolError();
        // A null version buffer still counts as success; the version is just not copied.
        if (version)
            CopyBoundedText(version, reply.field(1).c_str(), versionLength);
        return MdiOk;
    }
    // Here a server error under any first word gives 6, unlike acknowledgedByWord, which needs the
    // command word.
    return reply.isAnyServerError() ? reply.serverError() : reply.protocolError();
}

int GetMDIConfig(MDIReply& reply, int config[2])
{
    // "CONFIG:0" reads the configuration, and SetMDIConfig sends "CONFIG:1:a:b" to write it.
    if (const int result = reply.exchange(MDIRequest("CONFIG").add(0), "GetMDIConfig"))
        return result;
    if (reply.field(0) == "CONFIG") {
        if (reply.fieldCount() < 3)
            return reply.protocolError();
        // Fields 1 and 2 fill config[0] and config[1] in that order.
        config[0] = readInt(reply.field(1));
        config[1] = readInt(reply.field(2));
        return MdiOk;
    }
    return reply.isAnyServerError() ? reply.serverError() : reply.protocolError();
}

int SetMDIConfig(MDIReply& reply, const int config[2])
{
    // Example: config {4, 7} gives "CONFIG:1:4:7".
    const MDIRequest request = MDIRequest("CONFIG").add(1).add(config[0]).add(config[1]);
    if (const int result = reply.exchange(request, "SetMDIConfig"))
        return result;
    return acknowledgedByWord(reply, "CONFIG");
}

int GetModelInfos(MDIReply& reply, int model, MDIModelInfo& info)
{
    // A negative model resolves to the default model once, and that same number goes into both the
    // request and the prefix check.
    const int m = MdiClientSettings::effectiveModel(model);
    if (const int result = reply.exchange(MDIRequest("_INFO_").add(0).add(m), "GetModelInfos"))
        return result;
    if (!reply.startsWithPrefix(m))
        return reply.modelReplyFailure("_INFO_");
    // Name and text enter the record as they are read; the state only with all three.
    if (reply.fieldCount() < 2)
        return reply.protocolError();
    CopyBoundedText(info.name, reply.field(1).c_str(), kModelTextLength);
    if (reply.fieldCount() < 3)
        return reply.protocolError();
    CopyBoundedText(info.text, reply.field(2).c_str(), kModelTextLength);
    // With three fields, name and text are already filled when 7 is returned, and state is left
    // untouched.
    if (reply.fieldCount() < 4)
        return reply.protocolError();
    info.state = readInt(reply.field(3));
    return MdiOk;
}

int GetModelTimes(MDIReply& reply, int model, MDIModelTime& time)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // The times and counters are set to -1 first, so any early failure leaves them at -1;
    // overrunning is not preset.
    time.time1 = -1.0;
    time.time2 = -1.0;
    time.counter1 = -1;
    time.counter2 = -1;
    if (const int result = reply.exchange(MDIRequest("_TIME_").add(m).add(0), "GetModelTimes"))
        return result;
    if (!reply.startsWithPrefix(m))
        return reply.modelReplyFailure("_TIME_");
    // Field 2 is never read, but fields 3 to 6 require at least seven fields.
    if (reply.fieldCount() < 7)
        return reply.protocolError();
    // Only the low three bits of field 1 count: 2 or 10 gives overrunning 1, and 3 gives 0.
    time.overrunning = (readInt(reply.field(1)) & 7) == 2 ? 1 : 0;
    time.time1 = platform::Numbers::parseDouble(reply.field(3));
    time.time2 = platform::Numbers::parseDouble(reply.field(4));
    time.counter1 = platform::Numbers::parseInt(reply.field(5));
    time.counter2 = platform::Numbers::parseInt(reply.field(6));
    return MdiOk;
}

int InstallModel(MDIReply& reply, const char* extra, int mode, const char* path)
{
    // A mode other than 0 or 1 is reported with the same null-pointer message as a missing path or
    // extra.
    if (!path || (mode != 0 && mode != 1) || (mode == 1 && !extra))
        return reply.nullPointer("InstallModel");
    MDIRequest request("UPLOAD");
    // Mode 0 gives "UPLOAD:0:path"; mode 1 also appends extra, giving "UPLOAD:1:path:extra".
    request.add(mode).add(path);
    if (mode == 1)
        request.add(extra);
    // The limit applies to the whole text, including "UPLOAD:" and the separators; 516 characters
    // returns 1 without sending.
    if (request.text().size() > kUploadRequestLimit)
        return reply.invalidArgument("InstallModel");
    if (const int result = reply.exchange(request, "InstallModel"))
        return result;
    return acknowledgedByWord(reply, "UPLOAD");
}

int DeleteModel(MDIReply& reply, int model)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // A DELETE reply begins with the command word rather than the model prefix, so
    // acknowledgedByWord checks it.
    if (const int result = reply.exchange(MDIRequest("DELETE").add(m), "DeleteModel"))
        return result;
    return acknowledgedByWord(reply, "DELETE");
}

int StartStopModel(MDIReply& reply, int model, int start)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // Any nonzero start becomes 1, so "INSMOD:1:m" starts the model and "INSMOD:0:m" stops it.
    const int flag = start ? 1 : 0;
    if (const int result = reply.exchange(MDIRequest("INSMOD").add(flag).add(m), "StartStopModel"))
        return result;
    // Starting answers prefix, a number and OKAY; stopping prefix and OKAY.
    return acknowledgedByModel(reply, "INSMOD", m, flag ? 2 : 1);
}

int GetModelSignalDimensions(MDIReply& reply, int model, int& inputs, int& outputs)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // _INFO_ kind codes in use: 0 model info, 1 an input value, 2 dimensions, 3 and 4 signal
    // names.
    if (const int result =
            reply.exchange(MDIRequest("_INFO_").add(2).add(m), "GetModelSignalDimensions"))
        return result;
    if (!reply.startsWithPrefix(m))
        return reply.modelReplyFailure("_INFO_");
    if (reply.fieldCount() < 3)
        return reply.protocolError();
    // The reply lists the outputs first.
    outputs = readInt(reply.field(1));
    inputs = readInt(reply.field(2));
    return MdiOk;
}

int GetModelSignalName(MDIReply& reply, int model, int kindCode, int signal, char* name,
                       int nameLength)
{
    const int m = MdiClientSettings::effectiveModel(model);
    // kindCode is sent as given; for example, input 5 of model 2 is "_INFO_:3:2:5".
    const MDIRequest request = MDIRequest("_INFO_").add(kindCode).add(m).add(signal);
    if (const int result = reply.exchange(request, "GetModelSignalName"))
        return result;
    if (!reply.startsWithPrefix(m))
        return reply.modelReplyFailure("_INFO_");
    if (reply.fieldCount() < 2)
        return reply.protocolError();
    // name is not checked here; the callers check it for null before calling.
    CopyBoundedText(name, reply.field(1).c_str(), nameLength);
    return MdiOk;
}

} // namespace simgate
