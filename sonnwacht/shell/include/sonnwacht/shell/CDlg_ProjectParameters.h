#pragma once
// "Projekteinstellungen": seven pages of a project's settings. The dialog edits a working
// copy of the record it is given and writes the copy back only when OK's checks pass, so
// Cancel leaves the record as it was. Three modes: a new project (both flags clear), the open
// project's settings (ExistingProject: the name is fixed and no existing project is looked
// for) and saving under a new name (NameOnly: only the name can be edited).

#include "sonnwacht/data/CProjectParameters.h"

#include <QDialog>

#include <string>

class CDlg_ProjectParam_Page1;
class CDlg_ProjectParam_Page2;
class CDlg_ProjectParam_Page3;
class CDlg_ProjectParam_Page4;
class CDlg_ProjectParam_Page5;
class CDlg_ProjectParam_Page6;
class CDlg_ProjectParam_Page7;
class QTabWidget;

class CDlg_ProjectParameters : public QDialog {
public:
    CDlg_ProjectParameters(QWidget* parent, CProjectParameters& record, bool existingProject, bool nameOnly);

    // Copies the pages into the working record, derives its paths and checks it; when all
    // passes (and an existing project of the name was deleted after the user's Yes) the
    // record given to the dialog receives it. False: a message was shown, the dialog stays.
    bool OnOK();
    void accept() override;

    // Puts this text into the name field (save-as starts with the placeholder name). Unless the
    // name is fixed, the name field has the keyboard focus when the dialog opens.
    void SetProjectNameText(const std::string& name);

    // The record as it was when the dialog opened.
    const CProjectParameters& SavedParameters() const { return m_saved; }
    // The record the pages' buttons work on until OK.
    const CProjectParameters& WorkingParameters() const { return m_working; }

    QTabWidget* Tabs() const { return m_tabs; }
    CDlg_ProjectParam_Page1* Page1() const { return m_page1; }
    CDlg_ProjectParam_Page2* Page2() const { return m_page2; }
    CDlg_ProjectParam_Page3* Page3() const { return m_page3; }
    CDlg_ProjectParam_Page4* Page4() const { return m_page4; }
    CDlg_ProjectParam_Page5* Page5() const { return m_page5; }
    CDlg_ProjectParam_Page6* Page6() const { return m_page6; }
    CDlg_ProjectParam_Page7* Page7() const { return m_page7; }

    const bool ExistingProject;
    const bool NameOnly;

private:
    void FocusName();
    bool CheckInput();
    bool MakeRoomForProject();

    CProjectParameters& m_record;
    CProjectParameters m_saved;
    CProjectParameters m_working;
    QTabWidget* m_tabs;
    CDlg_ProjectParam_Page1* m_page1;
    CDlg_ProjectParam_Page2* m_page2;
    CDlg_ProjectParam_Page3* m_page3;
    CDlg_ProjectParam_Page4* m_page4;
    CDlg_ProjectParam_Page5* m_page5;
    CDlg_ProjectParam_Page6* m_page6;
    CDlg_ProjectParam_Page7* m_page7;
};
