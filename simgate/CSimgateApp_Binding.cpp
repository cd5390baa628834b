// CSimgateApp: binding a model's signals to the project's rows.
#include "CSimgateApp.h"

#include "CTokenizer.h"
#include "MDI.h"

#include "platform/Numbers.h"

#include <cstdio>
#include <thread>

namespace {

constexpr int kMessageLength = 190;
// Up to 20 asks for the signal counts, with m_dimRetryPause between them. At the default 500 ms
// that is at most 19 pauses, 9.5 s.
constexpr int kDimAsks = 20;

struct SignalKind {
    int mdiKind;             // MDI_Name_IO: 0 input, 1 output
    const char* parameterart;
    const char* nameFailed;  // %d: the signal
    const char* idFailed;    // %s: the field
    const char* kindWarning; // %d: the Parameter-ID
};

const SignalKind kInput{
    0, "Eingabe",
    "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Eingabeparameters mit der "
    "Signal-ID\n\n\t%d\n\nkonnte nicht ermittelt werden.",
    "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Eingabeparameters\n\n\t%s\n\n"
    "kann nicht in eine Parameter-ID konvertiert werden.",
    "Warnung!\n\nDie Parameterart (Eingabe / Anzeige) des Paramertes mit Parameter-ID\n\n\t%d\n\n, "
    "die in der Datei \"Properties.csv\" definiert ist,\nstimmt nicht mit der Verwendung im "
    "Simulationsmodell überein.\nEs werden die Vorgaben vom Simulationsmodell übernommen."};

const SignalKind kOutput{
    1, "Anzeige",
    "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Anzeigeparameters mit der "
    "Signal-ID\n\n\t%d\n\nkonnte nicht ermittelt werden.",
    "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Anzeigeparameters\n\n\t%s\n\n"
    "kann nicht in eine Parameter-ID konvertiert werden.",
    "Warnung!\n\nDie Parameterart (Eingabe / Anzeige) des Paramertes mit Parameter-ID\n\n\t%d\n\n "
    "die in der Datei \"Properties.csv\" definiert ist,\nstimmt nicht mit der Verwendung im "
    "Simulationsmodell überein.\nEs werden die Vorgaben vom Simulationsmodell übernommen."};

template <class T>
std::string format(const char* format, T value)
{
    const int n = std::snprintf(nullptr, 0, format, value);
    std::string result(static_cast<std::size_t>(n), '\0');
    std::snprintf(result.data(), result.size() + 1, format, value);
    return result;
}

// The signal name without ";", blanks, tabs and line feeds.
std::string displayName(const std::string& signalName)
{
    std::string name;
    for (char c : signalName)
        if (c != ';' && c != ' ' && c != '\t' && c != '\n')
            name.push_back(c);
    return name;
}

// Adding rows keeps an earlier correction: 3 or 4 become 4, and 1 or 2 become 2.
int withAddedRows(int status)
{
    return status == 3 || status == 4 ? 4 : 2;
}

// Mirror of withAddedRows: a correction after added rows (2) or both (4) gives 4, otherwise 3.
int withCorrectedKind(int status)
{
    return status == 2 || status == 4 ? 4 : 3;
}

} // namespace

int CSimgateApp::BindModelSignals(int model, SimgateRows* rows, SimgateRows* newRows,
                                  SimgateRows* oldRows)
{
    // Missing vectors return -1 without a message box, unlike the other failures.
    if (!rows || !newRows || !oldRows)
        return -1;
    int status = 1;
    // Rows are bound in a copy and written back only when both kinds bind. On a failure rows stays
    // as it was, while newRows may already hold rows added before the failing signal.
    SimgateRows vecTmpData = *rows;

    char message[200] = "";
    int iIn = 0;
    int iOut = 0;
    bool counted = false;
    for (int ask = 1; ask <= kDimAsks && !counted; ++ask) {
        if (ask > 1)
            std::this_thread::sleep_for(m_dimRetryPause);
        counted = MDI_Dim_IO(model, &iIn, &iOut, message, kMessageLength) == 0;
    }
    if (!counted)
        return ShowError("Fehler bei der Initialisierung des MDI-Servers!\n\nAnzahl der Eingabe- und "
                         "Anzeigeparameter konnte nicht ermittelt werden.",
                         -1);

    // Inputs are bound before outputs; a failure in the inputs skips the outputs.
    if (BindSignalsOfKind(model, kInput.mdiKind, iIn, vecTmpData, *newRows, status) < 0
        || BindSignalsOfKind(model, kOutput.mdiKind, iOut, vecTmpData, *newRows, status) < 0)
        return -1;

    for (const SctLayoutor_PARAMETERS& row : vecTmpData) {
        // Rows still without a signal number but with a Parameter-ID above 0 go to oldRows and
        // also stay in rows. Rows with an ID of 0 or less are ignored.
        if (row.nSignalID >= 1 || row.nParameterID <= 0)
            continue;
        oldRows->push_back(row);
        status = withAddedRows(status);
    }
    *rows = std::move(vecTmpData);
    return status;
}

int CSimgateApp::BindSignalsOfKind(int model, int kindCode, int count, SimgateRows& rows,
                                   SimgateRows& newRows, int& status)
{
    // Any code other than 0 picks the output texts.
    const SignalKind& kind = kindCode == 0 ? kInput : kOutput;
    char message[200] = "";
    // Signal numbers run from 1 up to the count MDI_Dim_IO gave.
    for (int s = 1; s <= count; ++s) {
        char signalName[200] = "";
        if (MDI_Name_IO(model, kind.mdiKind, s, signalName, kMessageLength, message, kMessageLength) != 0)
            return ShowError(format(kind.nameFailed, s), -1);

        std::string field;
        // For "P_42_Drehzahl", token 1 is "P" and token 2 is "42". A signal whose first token is
        // not "P" is left unbound and shows no message.
        CTokenizer::GetToken(signalName, "_", 1, field);
        if (field != "P")
            continue;
        std::string idText;
        if (!CTokenizer::GetToken(signalName, "_", 2, idText))
            idText.clear();
        const long parameterId = platform::Numbers::parseInt(idText);
        // An id below 1 stops the whole binding with -1, not only this signal.
        if (parameterId < 1)
            return ShowError(format(kind.idFailed, idText.c_str()), -1);

        bool found = false;
        // Every row with this Parameter-ID is bound to the signal, so duplicate rows all get it.
        // Each one with the wrong kind shows its own warning and takes the model's kind.
        for (SctLayoutor_PARAMETERS& row : rows) {
            if (row.nParameterID != parameterId)
                continue;
            found = true;
            row.nSignalID = s;
            if (row.chParameterart == kind.parameterart)
                continue;
            status = withCorrectedKind(status);
            Show(format(kind.kindWarning, static_cast<int>(parameterId)));
            row.chParameterart = kind.parameterart;
        }
        if (found)
            continue;
        // An unknown Parameter-ID becomes a row with placeholder values in newRows only. It is not
        // added to the working copy, so it stays out of rows and out of the oldRows check.
        status = withAddedRows(status);
        SctLayoutor_PARAMETERS row;
        row.pElementWnd = {};
        row.pParent = {};
        row.chObjektID = "NULL";
        row.nParameterID = static_cast<int>(parameterId);
        row.nSignalID = s;
        row.dValue = 0.0;
        row.dTime = 0.0;
        // displayName drops ";" and white space, so "P_42; Drehzahl" becomes "P_42Drehzahl".
        row.chName = displayName(signalName);
        row.chKurzbezeichnung = displayName(signalName);
        row.chParameterart = kind.parameterart;
        row.nAbtastrate = -1;
        newRows.push_back(row);
    }
    return 0;
}
