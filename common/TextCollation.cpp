/*
 * Builds one German, case-insensitive collator whose sort keys callers compare. Digits compare as
 * characters rather than numbers, and punctuation counts.
 */
#include "TextCollation.h"

#include <QLocale>
#include <QString>

TextCollation::TextCollation() : m_collator(QLocale(QLocale::German, QLocale::Germany))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

QCollatorSortKey TextCollation::key(std::string_view utf8) const
{
    return m_collator.sortKey(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}
