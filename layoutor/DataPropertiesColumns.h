#pragma once
// The 23 columns of the data-properties file and how each moves between a row's text field
// and the parameter record (CLayoutor_PARAMETERS or its plain twin: both have these fields).
//   integers: read as the leading integer, written "%d";
//   reals:    read after every comma became a point, written with six decimals and a comma;
//   texts:    read as they stand (cut to the field's width), written with ";" and line breaks
//             turned into blanks so that no text can forge a column or a row.
// Name and Kurzbezeichnung are read only into a record that still holds "PROPERTIES": the
// user-interface file's texts win over this file.

#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>

namespace layoutor {

class DataPropertiesColumns {
public:
    static constexpr int kCount = 23;

    // Header text of column no (1 to 23, table order).
    static std::string_view Name(int no) { return kNames.at(static_cast<std::size_t>(no - 1)); }
    // Column number of a header text; 0 when it names no column.
    static int Number(std::string_view headerText)
    {
        const auto it = std::find(kNames.begin(), kNames.end(), headerText);
        return it == kNames.end() ? 0 : static_cast<int>(it - kNames.begin()) + 1;
    }

    static int ReadInt(std::string_view text)
    {
        return static_cast<int>(std::clamp<long>(platform::Numbers::parseInt(text), INT_MIN, INT_MAX));
    }
    static double ReadReal(std::string_view text)
    {
        std::string point(text);
        std::replace(point.begin(), point.end(), ',', '.');
        return platform::Numbers::parseDouble(point);
    }
    static std::string WriteInt(int value) { return platform::Numbers::formatInt(value); }
    static std::string WriteReal(double value)
    {
        std::string text = platform::Numbers::format(value, 6);
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    }
    static std::string WriteText(std::string_view value)
    {
        std::string text(value);
        std::replace_if(text.begin(), text.end(),
                        [](char c) { return c == ';' || c == '\r' || c == '\n'; }, ' ');
        return text;
    }

    // Stores the text of column no into the record.
    template <typename Record>
    static void Store(int no, std::string_view text, Record& r)
    {
        switch (no) {
        case 1: r.nParameterID = ReadInt(text); break;
        case 2: if (r.chName == "PROPERTIES") r.chName = text; break;
        case 3: if (r.chKurzbezeichnung == "PROPERTIES") r.chKurzbezeichnung = text; break;
        case 4: r.nAktiv = ReadInt(text); break;
        case 5: r.chGruppe = text; break;
        case 6: r.nRegisterNr = ReadInt(text); break;
        case 7: r.nDarstellung = ReadInt(text); break;
        case 8: r.chParameterart = text; break;
        case 9: r.nWertNormiert = ReadInt(text); break;
        case 10: r.nAbtastrate = ReadInt(text); break;
        case 11: r.chEinheit = text; break;
        case 12: r.chAngezeigteEinheit = text; break;
        case 13: r.nAutomEinheitsanpassung = ReadInt(text); break;
        case 14: r.nKommastellen = ReadInt(text); break;
        case 15: r.chSkala = text; break;
        case 16: r.dStartwert = ReadReal(text); break;
        case 17: r.dWertebereichMin = ReadReal(text); break;
        case 18: r.dWertebereichMax = ReadReal(text); break;
        case 19: r.dGrenzwertMin = ReadReal(text); break;
        case 20: r.dGrenzwertMax = ReadReal(text); break;
        case 21: r.nBereichsanpassung = ReadInt(text); break;
        case 22: r.chMotormanagement = text; break;
        case 23: r.chBeschreibung = text; break;
        default: break;
        }
    }

    // The text of column no for a row of the record; parameterId stands in column 1.
    template <typename Record>
    static std::string Format(int no, const Record& r, int parameterId)
    {
        switch (no) {
        case 1: return WriteInt(parameterId);
        case 2: return WriteText(r.chName.view());
        case 3: return WriteText(r.chKurzbezeichnung.view());
        case 4: return WriteInt(r.nAktiv);
        case 5: return WriteText(r.chGruppe.view());
        case 6: return WriteInt(r.nRegisterNr);
        case 7: return WriteInt(r.nDarstellung);
        case 8: return WriteText(r.chParameterart.view());
        case 9: return WriteInt(r.nWertNormiert);
        case 10: return WriteInt(r.nAbtastrate);
        case 11: return WriteText(r.chEinheit.view());
        case 12: return WriteText(r.chAngezeigteEinheit.view());
        case 13: return WriteInt(r.nAutomEinheitsanpassung);
        case 14: return WriteInt(r.nKommastellen);
        case 15: return WriteText(r.chSkala.view());
        case 16: return WriteReal(r.dStartwert);
        case 17: return WriteReal(r.dWertebereichMin);
        case 18: return WriteReal(r.dWertebereichMax);
        case 19: return WriteReal(r.dGrenzwertMin);
        case 20: return WriteReal(r.dGrenzwertMax);
        case 21: return WriteInt(r.nBereichsanpassung);
        case 22: return WriteText(r.chMotormanagement.view());
        case 23: return WriteText(r.chBeschreibung.view());
        default: return std::string();
        }
    }

    // Copies the 23 fields from one record to another, Name and Kurzbezeichnung only where
    // the destination still holds "PROPERTIES".
    template <typename Destination, typename Source>
    static void CopyFields(Destination& d, const Source& s)
    {
        d.nParameterID = s.nParameterID;
        if (d.chName == "PROPERTIES")
            d.chName = s.chName.view();
        if (d.chKurzbezeichnung == "PROPERTIES")
            d.chKurzbezeichnung = s.chKurzbezeichnung.view();
        d.nAktiv = s.nAktiv;
        d.chGruppe = s.chGruppe.view();
        d.nRegisterNr = s.nRegisterNr;
        d.nDarstellung = s.nDarstellung;
        d.chParameterart = s.chParameterart.view();
        d.nWertNormiert = s.nWertNormiert;
        d.nAbtastrate = s.nAbtastrate;
        d.chEinheit = s.chEinheit.view();
        d.chAngezeigteEinheit = s.chAngezeigteEinheit.view();
        d.nAutomEinheitsanpassung = s.nAutomEinheitsanpassung;
        d.nKommastellen = s.nKommastellen;
        d.chSkala = s.chSkala.view();
        d.dStartwert = s.dStartwert;
        d.dWertebereichMin = s.dWertebereichMin;
        d.dWertebereichMax = s.dWertebereichMax;
        d.dGrenzwertMin = s.dGrenzwertMin;
        d.dGrenzwertMax = s.dGrenzwertMax;
        d.nBereichsanpassung = s.nBereichsanpassung;
        d.chMotormanagement = s.chMotormanagement.view();
        d.chBeschreibung = s.chBeschreibung.view();
    }

private:
    static constexpr std::array<std::string_view, kCount> kNames = {
        "Parameter-ID", "Name", "Kurzbezeichnung", "Aktiv", "Gruppe", "RegisterNr",
        "Darstellung", "Parameterart", "WertNormiert", "Abtastrate (ms)", "Einheit",
        "Angezeigte Einheit", "Autom. Einheitsanpassung", "Kommastellen", "Skala", "Startwert",
        "Wertebereich min.", "Wertebereich max.", "Grenzwert min.", "Grenzwert max.",
        "Bereichsanpassung", "Motormanagement", "Beschreibung"};
};

} // namespace layoutor
