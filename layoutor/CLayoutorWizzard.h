#pragma once
// The automatic design of a project's user interface: writes "UserInterface_SETTINGS_SINGLE.xml"
// from "DataProperties.csv", one register page on the root board per register number (titled
// with the register's group name) and on it the register's active parameters as panels or
// charts, spread over a board with several pages when more than the elements per page are
// active. A later design regenerates the file or updates it from the changes against
// "DataProperties.old"; MoveTabRegister moves a whole register page with its contents onto
// the place of another page.
//
// Every operation loads the SINGLE file (or the template) once, makes all its changes on that
// one document and saves it once, atomically: a failure leaves the file as it was, shows one
// message and gives false.
//
// Runs on the caller's thread, the GUI thread or the shell's worker; the file work stays there,
// while questions, the progress window, the hook pause and the window tree go through the GUI
// bridge. One object per export call.

#include "CDataPropertiesFile.h"
#include "CLayoutor_PARAMETERS.h"
#include "SctRegisterInfo.h"
#include "UserInterfaceDocument.h"

#include <string>
#include <string_view>
#include <vector>

class CLayoutorWizzard {
public:
    static constexpr int kDefaultElementsPerPage = 8;
    static constexpr int kMaxElementsPerPage = 15;

    CLayoutorWizzard();

    // 1 to 15 become the elements per register page; any other value keeps 8.
    void SetElementsPerPage(int nArrangement);
    int ElementsPerPage() const { return m_nElementsPerPage; }

    // Regenerates or updates the design (asking which when one exists and bNoQuery is 0),
    // keeps "DataProperties.old" after a success and rebuilds the window tree when
    // bCreateUserInterface is 1.
    bool DesignUserInterface(const CLayoutor_PARAMETERS* p);
    bool GenerateDesign();
    bool UpdateDesign();
    // Moves the register page titled chID_TabToMove with its contents onto the place of the
    // page titled chID_TabNewPosition, which goes with its contents.
    bool MoveTabRegister(std::string_view chID_TabToMove, std::string_view chID_TabNewPosition, int unused);

private:
    struct Register {
        int nRegisterNr = 0;
        std::string chGruppe;
    };
    // A free slot for a parameter on a group's page.
    struct Slot {
        std::string objektId;
        int nArrangement = 0;
        int nGraficElementNo = 0;
    };

    bool readRows(layoutor::CDataPropertiesFile& file, std::vector<SctRegisterInfo>& rows) const;
    bool collectRegisters(const std::vector<SctRegisterInfo>& rows, std::vector<Register>& registers) const;
    bool writeGeneratedDesign(layoutor::UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& rows,
                              const std::vector<Register>& registers);
    bool writeElement(layoutor::UserInterfaceDocument& doc, std::string_view objektId, const char* type,
                      std::string_view name, int nParameterID, int nArrangement, int nGraficElementNo);
    bool writeParameter(layoutor::UserInterfaceDocument& doc, std::string_view objektId, const SctRegisterInfo& row,
                        int nArrangement, int nGraficElementNo);

    bool applyUpdate(layoutor::UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& current,
                     const std::vector<SctRegisterInfo>& old);
    bool deleteWhere(layoutor::UserInterfaceDocument& doc, const std::vector<std::string>& ids, int nParameterID);
    bool CreateTabRegister(layoutor::UserInterfaceDocument& doc, const std::vector<SctRegisterInfo>& list);
    bool placeParameter(layoutor::UserInterfaceDocument& doc, const SctRegisterInfo& entry);
    bool addRegisterPage(layoutor::UserInterfaceDocument& doc, const SctRegisterInfo& entry);
    bool turnPageIntoBoard(layoutor::UserInterfaceDocument& doc, const std::string& pageId, const std::string& place,
                           const SctRegisterInfo& entry);
    bool freeSlotOf(const layoutor::UserInterfaceDocument& doc, const std::string& place, int& arrangement,
                    Slot& slot) const;
    bool removeEmptyBoards(layoutor::UserInterfaceDocument& doc);

    bool moveTabRegister(layoutor::UserInterfaceDocument& doc, std::string_view toMove, std::string_view newPosition);

    static std::string findPage(const layoutor::UserInterfaceDocument& doc, std::string_view title);
    static const char* elementType(int nDarstellung);
    void setProgress(int percent);

    int m_nElementsPerPage = kDefaultElementsPerPage;
    int m_nProgress = -1;
};
