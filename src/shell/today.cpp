/*
 * Keeps one process-wide fixed date that overrides the system's date while valid; nested scopes
 * must end in reverse order.
 */
#include "shell/today.h"

namespace shell {

namespace {

QDate& fixed()
{
    static QDate d;
    return d;
}

}  // namespace

QDate Today() { return fixed().isValid() ? fixed() : QDate::currentDate(); }

void setToday(const QDate& date) { fixed() = date; }

FixedToday::FixedToday(const QDate& date) : before_(fixed()) { fixed() = date; }

FixedToday::~FixedToday() { fixed() = before_; }

}  // namespace shell
