// CSimgateApp: putting one model on the server.
#include "CSimgateApp.h"

#include "MDI.h"

#include "platform/MessageService.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr int kMessageLength = 190;

bool sameName(const char* a, const char* b)
{
    // Names are compared ignoring case, both for deleting older copies and in FindModelNumber.
    return ::strcasecmp(a, b) == 0;
}

} // namespace

bool CSimgateApp::UploadModel(const CSimgateFileData_TARGET* target, CSimgateFileData_MODEL* model)
{
    if (!target || !model)
        return false;
    char message[200] = "";

    // Older copies of the model go first.
    for (int i = 0;; ++i) {
        MDIModelInfo info{};
        // Walks the server's list from index 0. The walk ends at the first index the server does
        // not answer for, or at the first delete that fails.
        if (MDI_Model_Info(i, &info, message, kMessageLength) != 0)
            break;
        if (sameName(info.name, model->chName.c_str())
            && MDI_Delete_Model(i, message, kMessageLength) != 0)
            break;
    }

    const std::string name = model->chName.str();
    // The name goes into both the local and the remote path. A name that is not a plain file name
    // ends the upload here with false.
    if (!simgate::ScpUploader::IsPlainFileName(name))
        return false;
    simgate::ScpTarget scp;
    scp.host = target->chTargetIP.str();
    scp.user = target->chUser.str();
    scp.password = target->chPassword.str();
    scp.remoteFolder = target->chTargetPath.str();
    scp.localFile = m_file.Folder() + name + ".tgz";
    const std::string caption = m_caption;
    // The callback answers true only when the user picks Yes for the shown host and fingerprint.
    const bool copied = m_uploader.Upload(scp, [&caption](const std::string& host,
                                                          const std::string& fingerprint) {
        const std::string text = "Der Schlüssel des Rechners\n\n\t" + host
            + "\n\nist noch nicht bekannt. Fingerabdruck:\n\n\t" + fingerprint
            + "\n\nDiesem Rechner vertrauen und das Modell hochladen?";
        return platform::messageBox(text, caption, platform::MessageButtons::YesNo,
                                    platform::MessageIcon::Question)
            == platform::IdYes;
    });
    if (!copied)
        return false;

    const std::string path = scp.remoteFolder + "/" + name + ".tgz";
    if (MDI_Install_Model(scp.host.c_str(), 0, path.c_str(), message, kMessageLength) != 0)
        return false;
    // The installed model's number is the index of the first listed model with the same name.
    return FindModelNumber(model);
}

bool CSimgateApp::FindModelNumber(CSimgateFileData_MODEL* model)
{
    char message[200] = "";
    for (int i = 0;; ++i) {
        MDIModelInfo info{};
        // An index the server does not answer for means the name is not listed. The result is
        // false, and nNummer keeps its value.
        if (MDI_Model_Info(i, &info, message, kMessageLength) != 0)
            return false;
        if (sameName(info.name, model->chName.c_str())) {
            model->nNummer = i;
            return true;
        }
    }
}
