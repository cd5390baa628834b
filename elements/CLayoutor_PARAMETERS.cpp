/*
 * Copies between the record and its plain twin by expanding the shared field list into name-wise
 * assignments, then handling by hand what only one type has.
 */
#include "CLayoutor_PARAMETERS.h"

#define LAYOUTOR_COPY_FIELD(type, name, unchanged) dst->name = src->name;

void CLayoutor_PARAMETERS::Copy(CLayoutor_PARAMETERS* dst, const CLayoutor_PARAMETERS* src)
{
    // Also returns for dst == src, so a self-copy assigns nothing.
    if (!dst || !src || dst == src)
        return;
    LAYOUTOR_RECORD_SHARED_FIELDS(LAYOUTOR_COPY_FIELD)
    dst->arrValues = src->arrValues;
    dst->arrLabels = src->arrLabels;
}

void CLayoutor_PARAMETERS::CopyCParamsToSctParams(SctLayoutor_PARAMETERS* dst, const CLayoutor_PARAMETERS* src)
{
    if (!dst || !src)
        return;
    dst->pElementWnd = {};
    LAYOUTOR_RECORD_SHARED_FIELDS(LAYOUTOR_COPY_FIELD)
}

void CLayoutor_PARAMETERS::CopySctParamsToCParams(CLayoutor_PARAMETERS* dst, const SctLayoutor_PARAMETERS* src)
{
    if (!dst || !src)
        return;
    LAYOUTOR_RECORD_SHARED_FIELDS(LAYOUTOR_COPY_FIELD)
}

#undef LAYOUTOR_COPY_FIELD
