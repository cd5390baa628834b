#pragma once
// The working record of an automatic design: one data-properties row as the design sees it.

#include "FixedText.h"

struct SctRegisterInfo {
    layoutor::FixedText<200> chObjektID;
    int nParameterID = 0;
    int nAktiv = 0;
    layoutor::FixedText<200> chGruppe;     // the group name, the title of its register page
    layoutor::FixedText<200> chGruppeAlt;  // the group name at the previous design
    int nRegisterNr = 0;
    int nDarstellung = 0;
};
