#pragma once
// A date and time with a status, as the record's `codtDate` keeps it: a value that may be
// valid, invalid or null. The zero date is 1899-12-30 00:00 (the epoch of such date values).
//
// Usage:
//   layoutor::DatedValue d;                        // the zero date, valid
//   layoutor::DatedValue d(1111, 1, 1);            // valid, or status Invalid for a bad date
//   d.status() == layoutor::DatedValue::Status::Valid; d.dateTime() (platform::DateTime)
//   d.setDateTime(platform::DateTime(...)); d.setStatus(Status::Null);

#include "platform/DateTime.h"

namespace layoutor {

class DatedValue {
public:
    enum class Status { Valid, Invalid, Null };

    // The zero date.
    DatedValue();
    DatedValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    explicit DatedValue(const platform::DateTime& dateTime);

    static DatedValue zero() { return DatedValue(); }

    Status status() const { return m_status; }
    void setStatus(Status status) { m_status = status; }
    bool isValid() const { return m_status == Status::Valid; }
    // The stored date-time (meaningful while the status is Valid).
    const platform::DateTime& dateTime() const { return m_dateTime; }
    // Stores the date-time; status Valid for a valid one, Invalid otherwise.
    void setDateTime(const platform::DateTime& dateTime);

    friend bool operator==(const DatedValue&, const DatedValue&) = default;

private:
    platform::DateTime m_dateTime;
    Status m_status = Status::Valid;
};

} // namespace layoutor
