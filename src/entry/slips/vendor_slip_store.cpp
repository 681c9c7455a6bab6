// The slip by vendor through the shared database procedures.
#include "entry/slips/vendor_slip_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "shell/codes.h"
#include "shell/database.h"

namespace entry::slips {

using db::numberOf;

// Reads, checks, saves and deletes one slip, identified by its key, with no part of the screen
// involved. IsSavedLine decides which lines count, and the check, the total and the save all apply
// it, so they agree on what a line is. KeepsStoredHeader foretells what SaveSlip will do with the
// header and has to follow the same conditions. Hidden fields make a round trip: LoadSlip stores
// them with the line and SaveSlip writes them back.
LoadedSlip LoadSlip(const SlipKey& key)
{
    LoadedSlip slip;
    db::Database database = shell::OpenDatabase();
    // Opened before the first query and held until the return, so the rows and their print show
    // the same state of the database.
    const db::ReadSnapshot snapshot(database);
    // The joins are left joins, so a line whose code is missing from a master table is still
    // loaded. Lines that share a GYONO come in rowid order.
    db::Recordset rs;
    // One query with the names beside each line, not three lookups a line.
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT s.KOJICD, k.KOJINM, s.ZAIMCD, z.ZAIMNM, s.KINGAKU, s.Tax, s.NAIYO, s.KAZEI, c.KAZEINM,"
                       " s.Suryo, s.TANI, s.TANKA, s.MITUCD, s.TATEKAE, s.YOSANCD"
                       " FROM SEIK_HYO s"
                       " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)"
                       " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                       " LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
                       " WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
                       " ORDER BY s.GYONO, s.rowid"),
        db::ReadOnly, SlipParams(key));
    // Column positions are looked up once, before the loop, instead of by name for each row.
    const LineFieldIndexes at(rs);
    const int project = rs.FieldIndex(u"KOJICD"), projectName = rs.FieldIndex(u"KOJINM");
    for (; !rs.Eof(); rs.MoveNext()) {
        const LineFields f = ReadLineFields(rs, at);
        SlipLine line;
        // Rows are numbered by position, not by GYONO: lines stored as 1, 3 and 7 land in rows 0,
        // 1 and 2, and the next save numbers them 1, 2 and 3.
        line.row = int(slip.lines.size());
        line.project = numberOf(rs[project]);
        line.projectName = db::NzText(rs[projectName]);
        line.account = f.account;
        line.accountName = f.accountName;
        line.amount = f.amount;
        line.tax = f.tax;
        line.remark = f.text;
        line.keptRemark = f.keptText;
        line.taxClass = f.taxClass;
        line.taxClassName = f.taxClassName;
        // The unit, never shown here, goes back as stored.
        line.stored = StoredLine{f.quantity, f.keptUnit,    f.unitPrice, f.costItem,
                                 f.advance,  f.budgetClass, line.amount};
        slip.lines.push_back(std::move(line));
    }
    rs.Close();
    slip.header = ReadHeader(key);
    slip.print = SlipPrint(database, key);
    return slip;
}

bool IsSavedLine(const SlipLine& line) { return line.project > 0; }

double SlipTotal(const std::vector<SlipLine>& lines)
{
    // Opposite lines cancel out: 1000 with tax 100 and -1000 with tax -100 total 0, which the save
    // treats differently from having no lines.
    double total = 0;
    for (const SlipLine& line : lines)
        if (IsSavedLine(line))
            total += line.amount + line.tax;
    return total;
}

std::optional<CellFault> CheckSlip(const std::vector<SlipLine>& lines)
{
    db::Database database = shell::OpenDatabase();
    // One checker serves the whole slip. The loop stops at the first line with a fault, so later
    // lines are not looked at.
    LineCheck check(database);
    for (const SlipLine& line : lines) {
        if (!IsSavedLine(line))
            continue;
        if (const auto& fault
            = check.line(line.row)
                  .onFile(shell::master::Koji, line.project, kVendorSlipFaults["KOJICD"], QStringLiteral("工事№"))
                  .onFile(shell::master::Zaim, line.account, kVendorSlipFaults["ZAIMCD"], QStringLiteral("財務№"))
                  .slipAmounts(line.amount, line.tax, kVendorSlipFaults["KINGAKU"], kVendorSlipFaults["Tax"])
                  .fault())
            return fault;
    }
    return std::nullopt;
}

bool KeepsStoredHeader(const std::vector<SlipLine>& lines, const std::optional<SlipHeader>& stored,
                       const SlipHeader& typed)
{
    // A slip with lines totalling other than 0 writes the header typed.
    const bool anyLine = std::any_of(lines.begin(), lines.end(), IsSavedLine);
    if (anyLine && SlipTotal(lines) != 0)
        return true;
    // With nothing stored, only the four deductions count as input. The bill date and method hold
    // a value on screen even when nobody has typed one.
    if (!stored)
        return typed.anzen == 0 && typed.tatekae == 0 && typed.tegata == 0 && typed.kaihi2 == 0;
    // A stored method outside the two known codes cannot be shown by the buttons, so a difference
    // there is not taken as a change.
    const bool storedMethod = stored->method == shell::codes::PayCollected
                              || stored->method == shell::codes::PayTransfer;
    return typed.anzen == stored->anzen && typed.tatekae == stored->tatekae && typed.tegata == stored->tegata
           && typed.kaihi2 == stored->kaihi2 && typed.settlement == stored->settlement
           && (!storedMethod || typed.method == stored->method);
}

HeaderWrite SaveSlip(const SlipKey& key, const std::vector<SlipLine>& lines, const SlipHeader& header)
{
    const QDate month = monthOf(key.month).first;
    const int payDay = shell::codes::PayDayKey(key.payDay);

    // Leaving by an exception skips the Commit at the end, so the delete and the inserts stand or
    // fall together.
    shell::ScopedTransaction tx;
    // The count tells a slip that has just lost its last line from one that had none, and the
    // header is deleted only in the first case.
    const int removed = DeleteSlipLines(key);
    int saved = 0;
    double total = 0;
    {
        LineWriter writer;
        for (const SlipLine& line : lines) {
            if (!IsSavedLine(line))
                continue;
            LineRecord r;
            r.row = line.row;
            r.vendor = key.vendor;
            r.payDay = payDay;
            r.project = line.project;
            r.text = line.remark;
            r.keptText = line.keptRemark;
            r.account = line.account;
            if (line.stored) {
                // A line loaded as 3 at 500 has amount 1500. Changed to 2000, it is saved as
                // quantity 1 at 2000; left at 1500, it keeps 3 and 500. Unit, cost item, advance
                // and budget class go back in both cases.
                const StoredLine& s = *line.stored;
                // Quantity × price must not contradict an amount changed here.
                const bool amountChanged = line.amount != s.amount;
                r.quantity = amountChanged ? QVariant(1.0) : s.quantity;
                r.unit = s.unit;
                r.unitPrice = amountChanged ? QVariant(line.amount) : s.unitPrice;
                r.costItem = s.costItem;
                r.advance = s.advance;
                r.budgetClass = s.budgetClass;
            } else {
                // A line typed here has no hidden fields, so it counts as one unit priced at the
                // full amount.
                r.quantity = 1.0;
                r.unit = QString();
                r.unitPrice = line.amount;
                r.costItem = 0;
                r.advance = 0.0;
                r.budgetClass = 0;
            }
            r.amount = line.amount;
            r.tax = line.tax;
            r.taxClass = line.taxClass;
            writer.append(month, r);
            ++saved;
            total += line.amount + line.tax;
        }
    }

    // Kept stands for two cases: lines that total 0, and a save that neither removed nor wrote a
    // line.
    HeaderWrite result = HeaderWrite::Kept;
    if (saved == 0 && removed > 0) {
        // No line left: no deductions or bill may stay behind for the reports.
        DeleteHeader(key);
        result = HeaderWrite::Deleted;
    } else if (saved > 0 && total != 0) {
        PutHeader(key, header);
        result = HeaderWrite::Replaced;
    }
    tx.Commit();
    return result;
}

// Unlike SaveSlip, this deletes the header even if the slip had no lines.
void DeleteSlip(const SlipKey& key)
{
    shell::ScopedTransaction tx;
    DeleteSlipLines(key);
    DeleteHeader(key);
    tx.Commit();
}

}  // namespace entry::slips
