// The program's today: the date every screen and report takes as the day's
// date. The system's date unless fixed, so tests see one day whatever the
// clock says.
#pragma once

#include <QDate>

namespace shell {

QDate Today();
// Fixes today to `date`; an invalid date goes back to the system's date.
void setToday(const QDate& date);

// Today fixed for a scope, as it was before afterwards.
class FixedToday {
public:
    explicit FixedToday(const QDate& date);
    ~FixedToday();
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;

private:
    QDate before_;
};

}  // namespace shell
