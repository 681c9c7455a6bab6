// The financial accounts as the vendor and project ledgers group them:
// every account code 0 to 99 with its major group (DAICD), the heads of the
// six amount columns, and the expense accounts with the columns of each
// breakdown group (GCODE 1 to 9). Read in account-code order, so that heads
// and columns never depend on the order the table keeps its rows.
//
//     const reports::AccountGroups groups = reports::AccountGroups::read();
//     const int column = groups.amountColumn(line.account);   // -1: counts nowhere
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <vector>

namespace reports {

// The six amount columns: DAICD 1, 2, 3, 5, 6 and the expense group.
inline constexpr int kAmountColumns = 6;
// Column accounts of one breakdown group.
inline constexpr int kExpenseSlots = 9;

struct AccountRow {
    QVariant code;  // ZAIMCD as stored
    QString name;   // ZAIMNM, trimmed
    int group = 0;  // DAICD, 0 when Null
    QString groupName;
    int breakdown = 0;  // GCODE, 0 when Null
};

struct ExpenseSlot {
    int code = 0;
    QString name;
};

class AccountGroups {
public:
    // ZAIM_MST ORDER BY ZAIMCD.
    static AccountGroups read();
    // From rows in the order they were read.
    explicit AccountGroups(const std::vector<AccountRow>& rows);
    AccountGroups() = default;

    // An account code as the table keys it: 0 to 99, else -1 (Null, out of
    // range, not a whole number).
    static int index(const QVariant& code);

    // The DAICD of an account; 0 for a code not on file or without a place.
    int group(const QVariant& code) const;
    // The amount column (0 to 5) of an account, -1 when its group has none.
    int amountColumn(const QVariant& code) const;
    bool isExpense(const QVariant& code) const;
    // The DAINM of the last account of a column's group (columns 0 to 4);
    // empty for a group without accounts.
    QString head(int column) const { return heads_[size_t(column)]; }
    // The first nine expense accounts of a breakdown group.
    const std::vector<ExpenseSlot>& expenseColumns(int breakdown) const;
    // Where an account's amount stands in a breakdown row: 1 to 9 its
    // column, 0 an expense account of no column, -1 no expense account.
    int expensePosition(int breakdown, const QVariant& code) const;

private:
    std::array<int, 100> groups_{};
    std::array<QString, kAmountColumns> heads_;
    std::array<std::vector<ExpenseSlot>, 10> columns_;
};

// The amount column of a DAICD, -1 for none.
int amountColumnOf(int group);

// Which invoice lines a vendor or project ledger counts: those of the month,
// or every line up to and in it, however early.
enum class MonthMode { Monthly, Cumulative };

// The invoice lines of one vendor or project on one account, summed.
struct AccountAmount {
    QVariant account;  // ZAIMCD as stored
    double amount = 0;
    double tax = 0;
};

// A statement and its bound values.
struct LedgerQuery {
    QString sql;
    QVariantList params;
};

// The month condition on the invoice lines `alias` for the mode, its
// bounds appended to `params` (ISO dates, so the date index serves). A
// month of its own reads its two parts (shell::DatePartsSql): the table
// monthParts gives goes before the lines in the statement's FROM.
QString monthCondition(const char* alias, MonthMode mode, const QDate& month, QVariantList& params);
// "JOIN <the parts> AS m " for MonthMode::Monthly, empty otherwise.
QString monthParts(MonthMode mode);

// "2024年度 2024/05月" followed by `end`.
QString yearMonthTitle(int year, const QDate& month, const QString& end);

}  // namespace reports
