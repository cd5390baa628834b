/*
 * Runs the model-server start-up and its undo on the one process-wide CSimgateApp. InitMdiServer
 * copies the host's record, points the MDI file at the project folder, reads the target, pings the
 * server and stops what runs there. It then works through the file's models one by one: upload,
 * keep the server number in the table and the file, make it the default model, start it and bind
 * its signals. ResetMdiServer clears the target, the folder and the model table, so the exchange
 * sends nothing until the next start-up.
 */
#include "CSimgateApp.h"

#include "MDI.h"

#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <cstdio>

namespace {

constexpr int kMessageLength = 190;
const char* const kInitFailed = "Fehler bei der Initialisierung des MDI-Servers!";

bool isOkay(const char* message)
{
    return std::string(message) == "OKAY";
}

// "%s" of the format filled with one text.
std::string fill(const char* format, const std::string& text)
{
    // The first call only measures. The second passes size()+1 because a std::string keeps room
    // for its terminator past size().
    const int n = std::snprintf(nullptr, 0, format, text.c_str());
    std::string result(static_cast<std::size_t>(n), '\0');
    std::snprintf(result.data(), result.size() + 1, format, text.c_str());
    return result;
}

// The project folder, ending with "/"; empty when the record names no absolute folder.
std::string projectFolder(const CLayoutor_PARAMETERS& record)
{
    // A relative folder or a missing project name gives an empty folder, and with it every
    // CSimgateFile member fails.
    if (record.chProjectFolder.empty() || record.chProjectFolder.view().front() != '/'
        || record.chProjectName.empty())
        return std::string();
    std::string folder = platform::Paths::join(record.chProjectFolder.view(), record.chProjectName.view());
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

CSimgateApp& CSimgateApp::Instance()
{
    static CSimgateApp app;
    return app;
}

CSimgateApp::CSimgateApp()
{
    m_file.SetCaption(m_caption);
}

void CSimgateApp::Show(const std::string& text)
{
    platform::messageBox(text, m_caption);
}

int CSimgateApp::ShowError(const std::string& text, int status)
{
    Show(text);
    return status;
}

int CSimgateApp::InitMdiServer(const CLayoutor_PARAMETERS* record, SimgateRows* rows,
                               SimgateRows* newRows, SimgateRows* oldRows)
{
    // The flag is set before the argument checks, so a call with a missing pointer also counts as
    // the start-up. Every later call gets -5 until ResetMdiServer.
    if (m_initialised)
        return ShowError(kInitFailed, -5);
    m_initialised = true;
    if (!record || !rows || !newRows || !oldRows)
        return 0;

    CLayoutor_PARAMETERS::Copy(&m_parameters, record);
    m_file.SetFolder(projectFolder(m_parameters));
    m_caption = m_parameters.pszAppName ? m_parameters.pszAppName : "";
    m_file.SetCaption(m_caption);

    CSimgateFileData_TARGET target;
    if (!m_file.ReadWriteTargetData(1, &target))
        return 0;

    char message[200] = "";
    MDI_Init(0, target.chTargetIP.c_str(), message, kMessageLength);
    char version[200] = "";
    // The ping overwrites message, so the OKAY check below tests the ping's answer, not the
    // init's.
    MDI_Ping(message, kMessageLength, version, kMessageLength);
    if (!isOkay(message))
        return ShowError(fill("Fehler bei der Initialisierung des MDI-Servers!\n\nZum Zielsystem mit der "
                              "IP-Adresse\n\n\t%s\n\nkonnte keine Verbindung aufgebaut werden.",
                              target.chTargetIP.str()),
                         -1);

    StopAllModels();
    m_targetAddress = target.chTargetIP.str();

    const int count = m_file.GetNumberOfModels();
    // GetNumberOfModels gives -1 for an unreadable file and 0 for no entries; both end here with
    // 0.
    if (count <= 0)
        return 0;
    m_modelCount = count;

    int status = 1;
    // Positions are 1-based and capped at the table size. A failed model sets its status and the
    // loop goes on, and a later model overwrites it. With three models where the first fails its
    // upload (-2) and the others bind with 1, the result is 1.
    for (int position = 1; position <= count && position <= kModelTableSize; ++position) {
        CSimgateFileData_MODEL model;
        if (!m_file.ReadWriteModelData(1, &model, false, 0, position)) {
            status = ShowError("Fehler bei der Initialisierung des MDI-Servers!\n\nDie MDI-Daten "
                               "konnten nicht aus der MDI-Datei gelesen werden.",
                               -4);
            continue;
        }
        if (!UploadModel(&target, &model)) {
            status = ShowError(fill("Fehler bei der Initialisierung des MDI-Servers!\n\nModell mit "
                                    "dem Namen\n\n\t%s\n\nkonnte nicht auf dem Zielsystem installiert "
                                    "werden.",
                                    model.chName.str()),
                               -2);
            continue;
        }
        // UploadModel has set nNummer to the server's index. It is kept in the table slot and
        // written back into MDI.xml at the same position.
        m_models[position - 1] = model;
        m_file.ReadWriteModelData(0, &model, false, 0, position);

        if (MDI_Init(model.nNummer, target.chTargetIP.c_str(), message, kMessageLength) != 0
            || !isOkay(message)) {
            status = ShowError(fill("Fehler bei der Initialisierung des MDI-Servers!\n\nModell mit "
                                    "dem Namen\n\n\t%s\n\nkonnte nicht gestartet werden.",
                                    model.chName.str()),
                               -3);
            continue;
        }
        MDI_Start(model.nNummer, message, kMessageLength);
        const int bound = BindModelSignals(model.nNummer, rows, newRows, oldRows);
        status = bound < 0 ? -6 : bound;
    }
    return status;
}

bool CSimgateApp::StopAllModels()
{
    char message[200] = "";
    // Walks the server's indices from 0 until one is not listed. Slots are reset up to and
    // including that first unlisted index: with three listed models, slots 0 to 3 are cleared.
    for (int i = 0;; ++i) {
        MDIModelInfo info{};
        const bool listed = MDI_Model_Info(i, &info, message, kMessageLength) == 0 && isOkay(message);
        if (listed)
            MDI_Stop(i, message, kMessageLength);
        if (i < kModelTableSize)
            m_models[i].Reset();
        if (!listed)
            break;
    }
    return false;
}

bool CSimgateApp::ResetMdiServer()
{
    if (!m_initialised)
        return false;
    m_modelCount = 0;
    m_targetAddress = CSimgateFileData_TARGET::kPlaceholderAddress;
    m_file.SetFolder(std::string());
    StopAllModels();
    m_initialised = false;
    return true;
}
