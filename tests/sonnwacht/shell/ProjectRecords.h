/*
 * Checks, through gtest expectations, that two CProjectParameters agree on fifteen fields. A
 * mismatch is reported per field and the test keeps running. Fields outside this list, such as
 * SelectDFUeSonnlog or IP_Sonnlog, are never compared.
 */
#pragma once
// Comparing two project records field by field in tests.

#include "sonnwacht/data/CProjectParameters.h"

#include <gtest/gtest.h>

inline void ExpectSameRecord(const CProjectParameters& a, const CProjectParameters& b)
{
    EXPECT_EQ(a.ProjectName, b.ProjectName);
    EXPECT_EQ(a.ProjectPath, b.ProjectPath);
    EXPECT_EQ(a.ProjectFileName, b.ProjectFileName);
    EXPECT_EQ(a.Verguetung, b.Verguetung);
    EXPECT_EQ(a.WrNumber, b.WrNumber);
    EXPECT_EQ(a.WrAddresses, b.WrAddresses);
    EXPECT_EQ(a.RowsPerChart, b.RowsPerChart);
    EXPECT_EQ(a.ChartCount, b.ChartCount);
    EXPECT_EQ(a.Leistung_PV_kWp, b.Leistung_PV_kWp);
    EXPECT_EQ(a.Intervall, b.Intervall);
    // Compared with == inside EXPECT_TRUE, so a failure here shows only the expression, not the
    // two dates.
    EXPECT_TRUE(a.DateFirstTagesfiles == b.DateFirstTagesfiles);
    EXPECT_EQ(a.GesamtwertZaehlerAlt, b.GesamtwertZaehlerAlt);
    EXPECT_EQ(a.EinbauwertZaehlerNeu, b.EinbauwertZaehlerNeu);
    EXPECT_EQ(a.MailSubject, b.MailSubject);
    EXPECT_EQ(a.PermanentInternet, b.PermanentInternet);
}
