/*
 * Every constructor except the default one goes through setDateTime, so the status is Valid or
 * Invalid by DateTime::isValid; the default one sets Valid directly.
 */
#include "DatedValue.h"

namespace layoutor {

DatedValue::DatedValue() : m_dateTime(1899, 12, 30), m_status(Status::Valid) {}

DatedValue::DatedValue(int year, int month, int day, int hour, int minute, int second)
{
    setDateTime(platform::DateTime(year, month, day, hour, minute, second));
}

DatedValue::DatedValue(const platform::DateTime& dateTime)
{
    setDateTime(dateTime);
}

void DatedValue::setDateTime(const platform::DateTime& dateTime)
{
    m_dateTime = dateTime;
    m_status = dateTime.isValid() ? Status::Valid : Status::Invalid;
}

} // namespace layoutor
