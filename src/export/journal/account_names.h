// The account-name table every journal file and list reads: the names of
// the financial accounts 0 to 99 from ZAIM_MST, "" for a code without a
// row. A code outside 0 to 99 has no slot: meeting one stops the run with
// a text that says where it stands, so the user can put it right.
#pragma once

#include <QString>
#include <QVariant>

#include <array>

namespace exports::journal {

inline constexpr int kAccountSlots = 100;

// Where an account code was met, for the error text.
QString masterPlace();                                               // the account master
QString linePlace(const QVariant& project, const QVariant& vendor);  // an invoice line

// The slot of a code: the code itself, or -1 when it is Null, not whole or
// outside 0 to 99.
int accountSlot(const QVariant& code);
// Stops the run over a code without a slot: std::runtime_error with a text
// naming the code and the place.
[[noreturn]] void rejectAccount(const QVariant& code, const QString& place);

class AccountNames {
public:
    // Reads ZAIM_MST; raises db::Error, or as rejectAccount for a bad code.
    static AccountNames read();

    // The name of a slot.
    const QString& operator[](int slot) const { return names_[size_t(slot)]; }
    void set(int slot, const QString& name) { names_[size_t(slot)] = name; }

private:
    std::array<QString, kAccountSlots> names_;
};

// The journal date of a month box's yyyymmdd: the month's last day, yyyymmdd.
int journalDate(int monthNumber);

}  // namespace exports::journal
