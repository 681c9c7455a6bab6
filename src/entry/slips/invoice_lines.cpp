// The invoice lines and payment headers through the shared database procedures.
#include "entry/slips/invoice_lines.h"

#include "shell/codes.h"
#include "shell/database.h"
#include "shell/stored_cells.h"

#include <cmath>

namespace entry::slips {

using db::intOf;
using db::numberOf;

namespace {

// The five placeholders are filled by SlipParams in this order. The month is a half-open range, so
// any day in it matches, and the pay day is asked under both of its spellings. Statements that
// bind values of their own put them before these five.
const QString kSlipWhere = QStringLiteral(" WHERE YMD >= ? AND YMD < ? AND GYOSCD = ? AND HARAIBI IN (?, ?)");

// A statement over one slip's key, its text made once and handed out as
// static data: the connection finds it again by its address, never by
// hashing it (a save and a load ask several a slip).
struct SlipStatement {
    // sql has no characters of its own but points into text, so text must be declared first and
    // must outlive sql. A copied SlipStatement would still point at the buffer of the first one;
    // keep instances as function statics, as below.
    QString text, sql;
    explicit SlipStatement(const QString& head)
        : text(head + kSlipWhere), sql(QString::fromRawData(text.constData(), text.size()))
    {}
};
const QString& slipLinesSql()
{
    static const SlipStatement s(QStringLiteral("SELECT * FROM SEIK_HYO"));
    return s.sql;
}

}  // namespace

// None means that no row has this code. A vendor whose name is Null is still returned, with
// nameNull set, because fullName alone can't tell Null from an empty name.
std::optional<Vendor> ReadVendor(int code)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD FROM GYOS_MST WHERE GYOSCD = ?"),
        db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    Vendor v;
    v.nameNull = rs.value(u"GYOSNAME").isNull();
    v.fullName = db::NzText(rs.value(u"GYOSNAME"));
    v.shortName = db::NzText(rs.value(u"GYOSNM"));
    v.payDay = shell::codes::PayDayKey(intOf(rs.value(u"HARAIBI")));
    const int method = intOf(rs.value(u"HOUHOU"));
    // Whatever is not transfer reads as collected here, so a Null or 0 in the master is collected.
    // The header writers below fall the other way: whatever is not collected is written as
    // transfer.
    v.method = method == shell::codes::PayTransfer ? shell::codes::PayTransfer : shell::codes::PayCollected;
    v.account = intOf(rs.value(u"ZAIMCD"));
    v.costItem = intOf(rs.value(u"MITUCD"));
    return v;
}

QString SlipWhere() { return kSlipWhere; }

const QString& SlipHeadersSql()
{
    static const SlipStatement s(QStringLiteral("SELECT * FROM SIHA_HYO"));
    return s.sql;
}

// Expects a pay day that has been through PayDayKey. Month end gives 0, other days give
// themselves, so the IN list can always hold two values: day 20 asks for IN (20, 20), which
// matches the same rows as one 20.
int OtherPayDaySpelling(int payDay) { return payDay == shell::codes::MonthEndPayDay ? 0 : payDay; }

db::Params SlipParams(const SlipKey& key) { return SlipParams(monthOf(key.month), key.vendor, key.payDay); }

// The order must match the placeholders of kSlipWhere. The day is keyed before its other spelling
// is asked for, because only the month-end key leads to 0.
db::Params SlipParams(const MonthRange& m, int vendor, int payDay)
{
    const int pay = shell::codes::PayDayKey(payDay);
    return {m.first, m.end, vendor, pay, OtherPayDaySpelling(pay)};
}

// --- reading lines ---

const QString kDetailSelect = QStringLiteral(
    "s.NAIYO, s.KINGAKU, s.Tax, s.KAZEI, c.KAZEINM, s.ZAIMCD, z.ZAIMNM, s.MITUCD, m.MITUNM, s.YOSANCD,"
    " s.Suryo, s.TANI, s.TANKA, s.TATEKAE,");
// Outer joins keep a line whose code is on no master; its name then reads as empty. ifnull lets a
// Null code find the master row of code 0, if there is one. The query must call SEIK_HYO s for
// these to work.
const QString kDetailJoins = QStringLiteral(" LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
                                            " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                                            " LEFT JOIN MITU_MST m ON m.MITUCD = ifnull(s.MITUCD, 0)");

// Finds the field places once for a query, so that reading a row needs no search by name. The
// places hold only for a recordset with the same column list.
LineFieldIndexes::LineFieldIndexes(const db::Recordset& rs)
    : text(rs.RequireFieldIndex(u"NAIYO")), amount(rs.RequireFieldIndex(u"KINGAKU")), tax(rs.RequireFieldIndex(u"Tax")),
      taxClass(rs.RequireFieldIndex(u"KAZEI")), taxClassName(rs.RequireFieldIndex(u"KAZEINM")),
      account(rs.RequireFieldIndex(u"ZAIMCD")), accountName(rs.RequireFieldIndex(u"ZAIMNM")),
      quantity(rs.RequireFieldIndex(u"Suryo")), unit(rs.RequireFieldIndex(u"TANI")),
      unitPrice(rs.RequireFieldIndex(u"TANKA")), costItem(rs.RequireFieldIndex(u"MITUCD")),
      advance(rs.RequireFieldIndex(u"TATEKAE")), budgetClass(rs.RequireFieldIndex(u"YOSANCD"))
{}

// Quantity, unit price, cost item, advance and budget class stay as variants, so that a caller can
// still tell Null from 0. Text and unit come in two forms: the one shown, and the one as stored,
// which the write gets back beside the shown text.
LineFields ReadLineFields(db::Recordset& rs, const LineFieldIndexes& at)
{
    LineFields f;
    // Each text read once: the text shown is the one kept as stored.
    f.keptText = rs.asStored(at.text);
    f.text = db::NzText(db::storedValueOf(f.keptText));
    f.amount = numberOf(rs[at.amount]);
    f.tax = numberOf(rs[at.tax]);
    f.taxClass = intOf(rs[at.taxClass]);
    f.taxClassName = db::NzText(rs[at.taxClassName]);
    f.account = intOf(rs[at.account]);
    f.accountName = db::NzText(rs[at.accountName]);
    f.quantity = rs.value(at.quantity);
    f.keptUnit = rs.asStored(at.unit);
    f.unit = db::NzText(db::storedValueOf(f.keptUnit));
    f.unitPrice = rs.value(at.unitPrice);
    f.costItem = rs.value(at.costItem);
    f.advance = rs.value(at.advance);
    f.budgetClass = rs.value(at.budgetClass);
    return f;
}

// Fills only the fields that both detailed slips share. Row, project, vendor and pay day are left
// to the caller, which reads them from its own columns.
void ReadDetailFields(db::Recordset& rs, const LineFieldIndexes& at, DetailLine& l)
{
    const LineFields f = ReadLineFields(rs, at);
    l.text = f.text;
    l.keptText = f.keptText;
    l.amount = f.amount;
    l.tax = f.tax;
    l.taxClass = f.taxClass;
    l.taxClassName = f.taxClassName;
    l.account = f.account;
    l.accountName = f.accountName;
    // Shown in the detailed slip's cells: Null reads 0 there.
    l.costItem = intOf(f.costItem);
    // MITUNM has no place in LineFieldIndexes and is read by name, so the query needs
    // kDetailSelect and kDetailJoins, not just the line's own fields.
    l.costItemName = db::NzText(rs.value(u"MITUNM"));
    l.budgetClass = intOf(f.budgetClass);
    l.quantity = numberOf(f.quantity);
    l.unit = f.unit;
    l.keptUnit = f.keptUnit;
    l.unitPrice = numberOf(f.unitPrice);
    l.advance = numberOf(f.advance);
}

// --- writing lines ---

struct LineWriter::Impl {
    // Members are destroyed in reverse order, so the recordset goes before the database it was
    // opened on. Keep them in this order.
    db::Database database;
    db::Recordset rs;
    int textBytes = 0;
    // The fields in the order the statement names them (kColumns), each
    // set by its place: no name is looked up a line.
    enum Field {
        // These numbers are used directly as field places in append. A new field goes in before
        // Fields, which is the count, and at the same position in kColumns.
        Vendor,
        Month,
        PayDay,
        LineNo,
        Project,
        Text,
        Account,
        Quantity,
        Unit,
        UnitPrice,
        Amount,
        Tax,
        CostItem,
        Advance,
        BudgetClass,
        TaxClass,
        Fields
    };
    static constexpr const char* kColumns[Fields] = {"GYOSCD", "YMD",     "HARAIBI", "GYONO", "KOJICD",  "NAIYO",
                                                     "ZAIMCD", "Suryo",   "TANI",    "TANKA", "KINGAKU", "Tax",
                                                     "MITUCD", "TATEKAE", "YOSANCD", "KAZEI"};
};

// Opens the append recordset and reads the text limit once, so one writer serves all lines of a
// save.
LineWriter::LineWriter() : d_(std::make_unique<Impl>())
{
    d_->textBytes = shell::TextLimit(QStringLiteral("SEIK_HYO"), QStringLiteral("NAIYO"));
    // Made once, and handed out as static data (found again by its address).
    static const QString text = [] {
        QStringList columns;
        for (const char* c : Impl::kColumns)
            columns << QString::fromLatin1(c);
        return QStringLiteral("SELECT %1 FROM SEIK_HYO").arg(columns.join(QStringLiteral(", ")));
    }();
    static const QString sql = QString::fromRawData(text.constData(), text.size());
    shell::OpenDataQuery(d_->database, d_->rs, sql, db::AppendOnly);
    // append trusts the places blindly, so they are proved here before a line is written. A column
    // at another place would otherwise take a neighbour's value.
    for (int i = 0; i < Impl::Fields; ++i)
        if (d_->rs.FieldIndex(QLatin1StringView(Impl::kColumns[i])) != i)
            throw db::Error(QStringLiteral("フィールド '%1' がありません。").arg(QLatin1StringView(Impl::kColumns[i])));
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header doesn't
// have.
LineWriter::~LineWriter() = default;

// Adds one row, from AddNew to Update, and deletes nothing: a caller that replaces a slip must
// call DeleteSlipLines first, or the old lines stay beside the new ones.
void LineWriter::append(const QDate& month, const LineRecord& l)
{
    db::Recordset& rs = d_->rs;
    using F = Impl::Field;
    WriteLine(l.row, [&] {
        rs.AddNew();
        rs.setValue(F::Vendor, l.vendor);
        rs.setValue(F::Month, month);
        rs.setValue(F::PayDay, l.payDay);
        rs.setValue(F::LineNo, l.row + 1);
        rs.setValue(F::Project, StoredProjectCode(l.project));
        rs.setValue(F::Text, shell::TextToWrite(l.text, l.keptText, d_->textBytes));
        rs.setValue(F::Account, l.account);
        rs.setValue(F::Quantity, l.quantity);
        rs.setValue(F::Unit, l.unit);
        rs.setValue(F::UnitPrice, l.unitPrice);
        rs.setValue(F::Amount, l.amount);
        rs.setValue(F::Tax, l.tax);
        rs.setValue(F::CostItem, l.costItem);
        rs.setValue(F::Advance, l.advance);
        rs.setValue(F::BudgetClass, l.budgetClass);
        rs.setValue(F::TaxClass, l.taxClass);
        rs.Update();
    });
}

// Writes the lines that have a code and reports how many there were and their sum. It opens no
// transaction; SaveVendorDetail holds one around the delete and this call.
Appended AppendDetailLines(const QDate& month, const std::vector<DetailLine>& lines, LineCode code,
                           const std::function<int(const DetailLine&)>& defaultCostItem)
{
    LineWriter writer;
    Appended out;
    for (const DetailLine& l : lines) {
        if (code == LineCode::Project ? !(l.project > 0) : !(l.vendor > 0))
            continue;
        LineRecord r;
        r.row = l.row;
        r.vendor = l.vendor;
        r.payDay = l.payDay;
        r.project = l.project;
        r.text = l.text;
        r.keptText = l.keptText;
        r.account = l.account;
        r.quantity = l.quantity;
        // The unit is made ready here, while the text goes on with its kept form, because the
        // writer holds the byte limit for it.
        r.unit = shell::TextToWrite(l.unit.trimmed(), l.keptUnit, 0);
        r.unitPrice = l.unitPrice;
        r.amount = l.amount;
        r.tax = l.tax;
        // The default is asked only for a line without a cost item above 0, so one typed by the
        // user wins.
        r.costItem = l.costItem > 0 ? l.costItem : defaultCostItem(l);
        r.advance = l.advance;
        r.budgetClass = l.budgetClass;
        r.taxClass = l.taxClass;
        writer.append(month, r);
        ++out.count;
        // The sum is signed and includes tax, so it can be 0 although lines were written. Callers
        // must use count to learn whether the slip has lines.
        out.total += l.amount + l.tax;
    }
    return out;
}

// The result is the number of rows removed, under either spelling of the pay day. SaveVendorDetail
// needs it to tell a slip that was emptied from one that never had lines.
int DeleteSlipLines(const SlipKey& key)
{
    static const SlipStatement deleteLines(QStringLiteral("DELETE FROM SEIK_HYO"));
    return shell::ExecuteSql(deleteLines.sql, SlipParams(key));
}

// Reads through the caller's database, so that LoadVendorDetail gets the print within its own
// snapshot. The last argument, 0 or 1, keeps line rows and header rows apart.
shell::RowsPrint SlipPrint(db::Database& database, const SlipKey& key)
{
    const db::Params params = SlipParams(key);
    shell::RowsPrint print;
    print.addRows(database, slipLinesSql(), params, 0);
    print.addRows(database, SlipHeadersSql(), params, 1);
    return print;
}

// The slip's print with a title for the user. The title shows the keyed pay day, so month end
// reads the same whichever spelling the rows have.
shell::StoredSet StoredSlip(const SlipKey& key)
{
    db::Database database = shell::OpenDatabase();
    return {SlipPrint(database, key), QStringLiteral("%1 業者№ %2 支払日 %3 の伝票")
                                          .arg(monthOf(key.month).first.toString(QStringLiteral("yyyy/MM")))
                                          .arg(key.vendor)
                                          .arg(shell::codes::PayDayKey(key.payDay))};
}

// --- payment headers ---

std::optional<PaymentHeader> ReadHeader(const SlipKey& key)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ANZEN, TATEKAE, TEGATA, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO")
                             + kSlipWhere + QStringLiteral(" ORDER BY HARAIBI DESC"),
                         db::ReadOnly, SlipParams(key));
    if (rs.Eof())
        return std::nullopt;
    PaymentHeader h;
    h.anzen = numberOf(rs.value(u"ANZEN"));
    h.tatekae = numberOf(rs.value(u"TATEKAE"));
    h.tegata = numberOf(rs.value(u"TEGATA"));
    h.kaihi2 = numberOf(rs.value(u"KAIHI2"));
    // A Null date becomes an invalid QDate, which PutHeader and UpdateHeader turn back into Null.
    h.settlement = rs.value(u"KESSAIBI").toDate();
    h.method = intOf(rs.value(u"HOUHOU"));
    return h;
}

// Replaces the header whole, deductions included. The delete takes the rows of both spellings, so
// a single row under the keyed pay day remains. The two statements open no transaction of their
// own; a caller that needs them to succeed or fail together must hold one.
void PutHeader(const SlipKey& key, const PaymentHeader& h)
{
    DeleteHeader(key);
    const int method = h.method == shell::codes::PayCollected ? shell::codes::PayCollected : shell::codes::PayTransfer;
    shell::ExecuteSql(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2,"
                                     " KESSAIBI, HOUHOU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {monthOf(key.month).first, key.vendor, shell::codes::PayDayKey(key.payDay), h.tegata, h.anzen,
                       h.tatekae, h.kaihi2, h.settlement.isValid() ? QVariant(h.settlement) : QVariant(), method});
}

// Changes the header where it stands: its date and pay day spelling stay as stored, and without a
// header nothing is added.
void UpdateHeader(const SlipKey& key, const PaymentHeader& h)
{
    const int method = h.method == shell::codes::PayCollected ? shell::codes::PayCollected : shell::codes::PayTransfer;
    db::Params params{h.tegata, h.anzen, h.tatekae, h.kaihi2,
                      h.settlement.isValid() ? QVariant(h.settlement) : QVariant(), method};
    // The placeholders of SET come before those of WHERE in the statement, so the key's values
    // must be appended last.
    params.append(SlipParams(key));
    shell::ExecuteSql(QStringLiteral("UPDATE SIHA_HYO SET TEGATA = ?, ANZEN = ?, TATEKAE = ?, KAIHI2 = ?, KESSAIBI = ?,"
                                     " HOUHOU = ?")
                          + kSlipWhere,
                      params);
}

// Tries the update first, which leaves deductions and settlement date untouched, and inserts only
// when no row matched. The insert uses the first of the month and the keyed pay day, so the next
// call finds that row and updates it.
void SetHeaderMethod(const SlipKey& key, int method)
{
    const int houhou = method == shell::codes::PayCollected ? shell::codes::PayCollected : shell::codes::PayTransfer;
    db::Params set{houhou};
    set.append(SlipParams(key));
    if (shell::ExecuteSql(QStringLiteral("UPDATE SIHA_HYO SET HOUHOU = ?") + kSlipWhere, set) == 0)
        shell::ExecuteSql(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE,"
                                         " KAIHI2, KESSAIBI, HOUHOU) VALUES (?, ?, ?, 0, 0, 0, 0, NULL, ?)"),
                          {monthOf(key.month).first, key.vendor, shell::codes::PayDayKey(key.payDay), houhou});
}

// Removes the header under either spelling of the pay day; when there is none, nothing happens.
void DeleteHeader(const SlipKey& key)
{
    static const SlipStatement deleteHeader(QStringLiteral("DELETE FROM SIHA_HYO"));
    shell::ExecuteSql(deleteHeader.sql, SlipParams(key));
}

// Adds a header for each vendor and pay day that has lines in the month but no header yet. Pay day
// 0 becomes 99 before DISTINCT, so lines stored under 0 and 99 share one header, and an existing
// header under either value prevents the insert. A vendor missing from the master gets method 1,
// because the outer join then gives Null. Running it again adds nothing.
int AddMissingPaymentHeaders(const QDate& month)
{
    const MonthRange m = monthOf(month);
    // One header a vendor and keyed pay day; the unique index of SIHA_HYO
    // stays intact however often a slip of the month is saved.
    return shell::ExecuteSql(
        QStringLiteral(
            "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
            " SELECT ?, k.GYOSCD, k.PAY, 0, 0, 0, 0, NULL,"
            " CASE WHEN g.HOUHOU = 2 THEN 2 ELSE 1 END"
            " FROM (SELECT DISTINCT GYOSCD, CASE WHEN HARAIBI = 0 THEN 99 ELSE HARAIBI END AS PAY"
            " FROM SEIK_HYO WHERE YMD >= ? AND YMD < ? AND GYOSCD IS NOT NULL AND HARAIBI IS NOT NULL) k"
            " LEFT JOIN GYOS_MST g ON g.GYOSCD = k.GYOSCD"
            " WHERE NOT EXISTS (SELECT 1 FROM SIHA_HYO h WHERE h.YMD >= ? AND h.YMD < ?"
            " AND h.GYOSCD = k.GYOSCD AND h.HARAIBI IN (k.PAY, CASE WHEN k.PAY = 99 THEN 0 ELSE k.PAY END))"),
        {m.first, m.first, m.end, m.first, m.end});
}

// Deletes the header of a key only when no line is left for it in the month, so it belongs after
// the lines have been written or removed.
void PurgeOrphanHeaders(const QDate& month, const PayKeys& keys)
{
    // Only those keys: a header of another month or vendor, or one the
    // payment breakdown made without lines, is none of this slip's business.
    const MonthRange m = monthOf(month);
    // The pay day must be the keyed form, since it isn't converted here: a 0 would give 0 as its
    // other spelling and miss the rows under the month-end key. The five key values are bound
    // twice, once for the header and once for the search for lines.
    for (const auto& [vendor, pay] : keys)
        shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO WHERE YMD >= ? AND YMD < ? AND GYOSCD = ?"
                                         " AND HARAIBI IN (?, ?) AND NOT EXISTS (SELECT 1 FROM SEIK_HYO s"
                                         " WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?))"),
                          {m.first, m.end, vendor, pay, OtherPayDaySpelling(pay), m.first, m.end, vendor, pay,
                           OtherPayDaySpelling(pay)});
}

}  // namespace entry::slips
