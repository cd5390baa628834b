#pragma once
// A project for the automatic design: the sample project's styles, the shipped template
// "UserInterface_org.xml" in the settings folder, a data-properties file written from rows,
// opened without windows as the shell opens a project before its layout.

#include "LayoutorCoreFixture.h"
#include "UserInterfaceDocument.h"

#include <sstream>

// One data-properties row as the design reads it.
struct PropRow {
    int id;
    int aktiv;
    std::string gruppe;
    int registerNr;
    int darstellung = 3;
};

inline std::string propertiesFile(const std::vector<PropRow>& rows)
{
    std::string csv =
        "Parameter-ID;Name;Kurzbezeichnung;Aktiv;Gruppe;RegisterNr;Darstellung;Parameterart;WertNormiert;"
        "Abtastrate (ms);Einheit;Angezeigte Einheit;Autom. Einheitsanpassung;Kommastellen;Skala;Startwert;"
        "Wertebereich min.;Wertebereich max.;Grenzwert min.;Grenzwert max.;Bereichsanpassung;Motormanagement;"
        "Beschreibung\r\n";
    for (const PropRow& r : rows) {
        csv += std::to_string(r.id) + ";Wert " + std::to_string(r.id) + ";W" + std::to_string(r.id) + ";"
            + std::to_string(r.aktiv) + ";" + r.gruppe + ";" + std::to_string(r.registerNr) + ";"
            + std::to_string(r.darstellung)
            + ";Anzeige;0;10;-;-;0;0;-;0,000000;0,000000;10,000000;0,000000;10,000000;0;X;-\r\n";
    }
    return csv;
}

// One element of a user-interface file as "id|type|name|parameter|arrangement|number".
inline std::string describe(const CLayoutor_PARAMETERS& r)
{
    std::ostringstream s;
    s << r.chObjektID.view() << "|" << r.chType.view() << "|" << r.chName.view() << "|" << r.nParameterID << "|"
      << r.nArrangement << "|" << r.nGraficElementNo;
    return s.str();
}

class LayoutorWizzardFixture : public LayoutorCoreFixture<false> {
protected:
    void SetUp() override
    {
        LayoutorCoreFixture<false>::SetUp();
        writeSampleProject();
        writeBytes(settingsFolder() + "UserInterface_org.xml", shipped("UserInterface_org.xml"));
        writeBytes(singlePath(), shipped("UserInterface_org.xml"));
    }

    // A template as the program ships it.
    static std::string shipped(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(platform::TextFile::readBytes(std::string(SW_SOURCE_DIR) + "/templates/Programm/" + name, bytes));
        return bytes;
    }

    std::string singlePath() const { return projectFolder() + "UserInterface_SETTINGS_SINGLE.xml"; }
    std::string csvPath() const { return projectFolder() + "DataProperties.csv"; }
    std::string oldPath() const { return projectFolder() + "DataProperties.old"; }

    static std::string bytesOf(const std::string& path)
    {
        std::string bytes;
        platform::TextFile::readBytes(path, bytes);
        return bytes;
    }

    // Opens the project without windows.
    bool openWithoutWindows()
    {
        CLayoutor_PARAMETERS p = openRecord();
        p.bCreateUserInterface = false;
        return Layoutor_OpenNewProject(&p);
    }

    bool design(int arrangement, bool noQuery, bool createUserInterface = false)
    {
        CLayoutor_PARAMETERS p;
        p.nArrangement = arrangement;
        p.bNoQuery = noQuery;
        p.bCreateUserInterface = createUserInterface;
        return Layoutor_DesignUserInterface_Auto(&p);
    }

    // Writes the rows and makes a fresh design from them.
    bool generate(const std::vector<PropRow>& rows, int arrangement = 8)
    {
        writeBytes(csvPath(), propertiesFile(rows));
        return openWithoutWindows() && design(arrangement, true);
    }

    // Every element of the SINGLE file in file order.
    std::vector<std::string> elements() const
    {
        layoutor::UserInterfaceDocument doc;
        std::vector<std::string> list;
        if (!doc.Load(singlePath()))
            return list;
        for (std::size_t i = 0; i < doc.Size(); ++i) {
            CLayoutor_PARAMETERS r;
            doc.ReadAt(i, r);
            list.push_back(describe(r));
        }
        return list;
    }
    std::string element(const std::string& id) const
    {
        layoutor::UserInterfaceDocument doc;
        CLayoutor_PARAMETERS r;
        if (!doc.Load(singlePath()) || !doc.Read(id, r))
            return "missing";
        return describe(r);
    }
    // Gives an element a title of the user's own, as a user editing the file would.
    void setTitle(const std::string& id, const std::string& title)
    {
        layoutor::UserInterfaceDocument doc;
        ASSERT_TRUE(doc.Load(singlePath()));
        CLayoutor_PARAMETERS r;
        ASSERT_TRUE(doc.Read(id, r));
        r.chName = title;
        ASSERT_TRUE(doc.Write(r, id));
        ASSERT_TRUE(doc.Save(singlePath()));
    }
};
