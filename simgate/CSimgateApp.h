#pragma once
// Simgate's application object: the state of the model-server start-up and of the value
// exchange. One instance per process (Instance()); the Simgate_ exports call its members.
//
// Start-up: reads MDI.xml, pings the server, stops every model there, copies each model's
// archive to the server's machine (ScpUploader), installs and starts it, and binds its input
// and output signals to the project's rows by Parameter-ID (signal names "P_<id>[_text]").
// The value exchange then addresses the default model, the last model started.

#include "CLayoutor_PARAMETERS.h"
#include "CSimgateFile.h"
#include "CSimgateFileData_MODEL.h"
#include "CSimgateFileData_TARGET.h"
#include "ScpUploader.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

using SimgateRows = std::vector<SctLayoutor_PARAMETERS>;

class CSimgateApp {
public:
    static constexpr int kModelTableSize = 999;

    static CSimgateApp& Instance();

    // Status: 1 bound, 2 rows added to new or old, 3 a kind corrected, 4 both; 0 MDI.xml
    // unreadable or without models; -1 no answer from the server; -2 upload or install failed;
    // -3 the model could not become the default model; -4 an entry of MDI.xml unreadable;
    // -5 a start-up ran already; -6 signals not bound. Every failure shows its message.
    int InitMdiServer(const CLayoutor_PARAMETERS* record, SimgateRows* rows, SimgateRows* newRows,
                      SimgateRows* oldRows);
    bool UploadModel(const CSimgateFileData_TARGET* target, CSimgateFileData_MODEL* model);
    int BindModelSignals(int model, SimgateRows* rows, SimgateRows* newRows, SimgateRows* oldRows);
    // Stops every model the server lists and resets the model table; always false.
    bool StopAllModels();

    bool ReadOutput(SimgateRows* rows);
    bool ReadInput(SimgateRows* rows);
    bool SetInput(SimgateRows* rows);
    bool ResetMdiServer();

    bool IsInitialised() const { return m_initialised; }
    int ModelCount() const { return m_modelCount; }
    const std::string& TargetAddress() const { return m_targetAddress; }
    const CSimgateFileData_MODEL& Model(int index) const { return m_models.at(index); }
    CSimgateFile& File() { return m_file; }

    // Tests shorten the waits and point the upload at their own programs and files.
    simgate::ScpOptions& UploadOptions() { return m_uploader.Options(); }
    void SetDimRetryPause(std::chrono::milliseconds pause) { m_dimRetryPause = pause; }

private:
    CSimgateApp();

    int ShowError(const std::string& text, int status);
    void Show(const std::string& text);
    int BindSignalsOfKind(int model, int kind, int count, SimgateRows& rows, SimgateRows& newRows,
                          int& status);
    bool FindModelNumber(CSimgateFileData_MODEL* model);

    CLayoutor_PARAMETERS m_parameters;
    std::string m_targetAddress = CSimgateFileData_TARGET::kPlaceholderAddress;
    std::array<CSimgateFileData_MODEL, kModelTableSize> m_models;
    int m_modelCount = -99;
    bool m_initialised = false;
    CSimgateFile m_file;
    std::string m_caption = "AppName";
    simgate::ScpUploader m_uploader;
    std::chrono::milliseconds m_dimRetryPause{500};
};
