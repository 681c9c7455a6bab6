/*
 * Loads the account names into a fixed table indexed by the account code itself, and turns
 * database values into slots of that table. accountSlot tests a code, and read passes a code
 * without a slot to rejectAccount, which throws, so a caller gets a fully read table or none.
 */
#include "export/journal/account_names.h"

#include "export/journal/journal_codes.h"
#include "platform/text/format.h"
#include "shell/database.h"
#include "shell/period.h"

#include <cmath>
#include <stdexcept>

namespace exports::journal {

QString masterPlace() { return QStringLiteral("財務科目マスター"); }

QString linePlace(const QVariant& project, const QVariant& vendor)
{
    return QStringLiteral("工事№ %1、業者№ %2 の請求明細").arg(projectText(project), vendorText(vendor));
}

int accountSlot(const QVariant& code)
{
    if (code.isNull())
        return -1;
    bool ok = false;
    const double v = code.toDouble(&ok);
    // A fraction is refused, not rounded: 12.5 differs from its floor 12 and gives -1. 99 passes
    // and 100 does not.
    if (!ok || v != std::floor(v) || v < 0 || v >= kAccountSlots)
        return -1;
    return int(v);
}

void rejectAccount(const QVariant& code, const QString& place)
{
    const QString shown = code.isNull() ? QStringLiteral("（空）") : code.toString();
    // The advice is chosen by comparing the text, so the master case needs masterPlace() itself;
    // another place is taken for an invoice line.
    const QString fix = place == masterPlace()
                            ? QStringLiteral("財務科目マスターを直してから、もう一度実行してください。")
                            : QStringLiteral("請求伝票の財務科目を直してから、もう一度実行してください。");
    throw std::runtime_error(QStringLiteral("%1に、使えない財務科目コード %2 があります（使えるのは 0～99 です）。\n%3")
                                 .arg(place, shown, fix)
                                 .toStdString());
}

AccountNames AccountNames::read()
{
    AccountNames names;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"), db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant code = rs.value(u"ZAIMCD");
        const int slot = accountSlot(code);
        if (slot < 0)
            rejectAccount(code, masterPlace());
        // The name as stored, blanks and all.
        names.names_[size_t(slot)] = rs.value(u"ZAIMNM").toString();
    }
    return names;
}

// Integer division drops the day: 20240201 becomes 20240200, and adding the last day, 29, gives
// 20240229.
int journalDate(int monthNumber) { return monthNumber / 100 * 100 + shell::LastDayOfMonth(monthNumber); }

}  // namespace exports::journal
