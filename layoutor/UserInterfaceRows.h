#pragma once
// The children of a `GrafikObjekt` in the user-interface XML files, in the order they are
// worked, and how each moves between its element's text and the parameter record
// (CLayoutor_PARAMETERS or its plain twin). Integers are read as the leading integer and
// written "%d"; texts are cut to the field's width; both Reserve1 elements are never read and
// always written as "0"; the Objekt-ID is written as the caller names it.

#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>

namespace layoutor {

class UserInterfaceRows {
public:
    static constexpr int kCount = 26;
    static constexpr int kObjektIdRow = 1;

    // Path of row no (1 to 26) below `GrafikObjekt`, steps separated by "/".
    static std::string_view Path(int no) { return kPaths.at(static_cast<std::size_t>(no - 1)); }

    template <typename Record>
    static void Store(int no, std::string_view text, Record& r)
    {
        switch (no) {
        case 1: r.chObjektID = text; break;
        case 3: r.chName = text; break;
        case 4: r.chKurzbezeichnung = text; break;
        case 5: r.chType = text; break;
        case 12: case 14: break;  // reserved
        default:
            if (int* field = intField(no, r))
                *field = readInt(text);
            break;
        }
    }

    // The text written into row no; objektId stands in the Objekt-ID row.
    template <typename Record>
    static std::string Format(int no, const Record& r, std::string_view objektId)
    {
        switch (no) {
        case 1: return std::string(objektId);
        case 3: return r.chName.str();
        case 4: return r.chKurzbezeichnung.str();
        case 5: return r.chType.str();
        case 12: case 14: return "0";
        default: {
            const int* field = intField(no, r);
            return field ? platform::Numbers::formatInt(*field) : std::string();
        }
        }
    }

    // Copies every field the files hold.
    template <typename Destination, typename Source>
    static void CopyFields(Destination& d, const Source& s)
    {
        d.chObjektID = s.chObjektID.view();
        d.chName = s.chName.view();
        d.chKurzbezeichnung = s.chKurzbezeichnung.view();
        d.chType = s.chType.view();
        for (int no = 1; no <= kCount; ++no) {
            if (int* field = intField(no, d))
                *field = *intField(no, s);
        }
    }

private:
    static int readInt(std::string_view text)
    {
        return static_cast<int>(std::clamp<long>(platform::Numbers::parseInt(text), INT_MIN, INT_MAX));
    }

    // The integer field of row no (const for a const record); null for the text and reserved rows.
    template <typename Record>
    static auto intField(int no, Record& r) -> decltype(&r.nParameterID)
    {
        switch (no) {
        case 2: return &r.nParameterID;
        case 6: return &r.nArrangement;
        case 7: return &r.nGraficElementNo;
        case 8: return &r.nVisible;
        case 9: return &r.nTitle;
        case 10: return &r.nFrame;
        case 11: return &r.nSysMenue;
        case 13: return &r.nRegisterPos;
        case 15: return &r.nC1InVisible;
        case 16: return &r.nC1InStyle;
        case 17: return &r.nC1OutVisible;
        case 18: return &r.nC1OutStyle;
        case 19: return &r.nC2InVisible;
        case 20: return &r.nC2InStyle;
        case 21: return &r.nC2OutVisible;
        case 22: return &r.nC2OutStyle;
        case 23: return &r.nC3InVisible;
        case 24: return &r.nC3InStyle;
        case 25: return &r.nC3OutVisible;
        case 26: return &r.nC3OutStyle;
        default: return nullptr;
        }
    }

    static constexpr std::array<std::string_view, kCount> kPaths = {
        "Objekt-ID",
        "Parameter-ID",
        "Properties/Name",
        "Properties/Kurzbezeichnung",
        "CommonStyles/Type",
        "CommonStyles/Arrangement",
        "CommonStyles/GraficElementNo",
        "CommonStyles/Visible",
        "CommonStyles/Title",
        "CommonStyles/Frame",
        "CommonStyles/SysMenue",
        "TAFELIX/Board/Reserve1",
        "TAFELIX/Register/RegisterPos",
        "DIALDECK/Panel/Reserve1",
        "DIALDECK/C1_in_KelEdit1/Visible",
        "DIALDECK/C1_in_KelEdit1/Style",
        "DIALDECK/C1_out_KelEdit1/Visible",
        "DIALDECK/C1_out_KelEdit1/Style",
        "DIALDECK/C2_in_NINumEdit/Visible",
        "DIALDECK/C2_in_NINumEdit/Style",
        "DIALDECK/C2_out_NINumEdit/Visible",
        "DIALDECK/C2_out_NINumEdit/Style",
        "DIALDECK/C3_in_NIKnob/Visible",
        "DIALDECK/C3_in_NIKnob/Style",
        "DIALDECK/C3_out_NIKnob/Visible",
        "DIALDECK/C3_out_NIKnob/Style",
    };
};

} // namespace layoutor
