// The bare readers of the heavy reports' statements, for their own
// benchmarks and the scale benchmark: each row read through the C API with
// the conversions of the program's reader, into the program's own row.
#pragma once

#include "bare_sqlite.h"
#include "plain_text.h"
#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/lookups.h"
#include "stored_rows.h"

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace bench_support {

// The construction ledger's rows: every column by its index, found once,
// read as readProjectRows reads it.
inline std::vector<reports::ProjectRow> readProjectRows(BareStatement& st)
{
    const int year = st.column("NENDO"), workType = st.column("BUCD"), code = st.column("KOJICD"),
              name = st.column("KOJINM"), customer = st.column("KKYACD"), started = st.column("Startym"),
              completed = st.column("KANSEIYM"), contract = st.column("KINGAKU"), budget = st.column("ZIKKOKIN"),
              customerName = st.column("KKYANM"), person = st.column("SYAINM"), paid = st.column("PAID"),
              paidInMonth = st.column("PAIDINMONTH"), received = st.column("RECEIVED"),
              receivedInMonth = st.column("RECEIVEDINMONTH");
    std::vector<reports::ProjectRow> rows;
    while (st.next()) {
        reports::ProjectRow r;
        r.year = st.integer(year);
        r.workType = st.integer(workType);
        r.code = st.number(code);
        r.name = st.text(name);
        r.customerCode = st.storedText(customer);
        r.started = st.date(started);
        r.completed = st.date(completed);
        r.contract = st.number(contract);
        r.budget = st.number(budget);
        r.customerName = st.text(customerName);
        r.personName = st.text(person);
        r.paid = st.number(paid);
        r.paidInMonth = st.number(paidInMonth);
        r.received = st.number(received);
        r.receivedInMonth = st.number(receivedInMonth);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The construction ledger's statement over the whole year at once, as
// the bare sides step it: the reader's first batch without its bound.
inline reports::ProjectQuery wholeYearQuery(const reports::LedgerPeriod& period, reports::ProjectSelection selection,
                                            reports::ProjectOrder order)
{
    reports::ProjectQuery q = reports::projectRowsQuery(period, selection, order);
    q.params << -1;  // no limit
    return q;
}

// The payment ledger's and the purchase book's statements over the whole
// range at once, as the bare sides step them: in the order of the code, on
// the plan of the program's batches (each code looked up with the range).
inline QString everyProject() { return db::CodeBatches::everyCode(reports::analysis::projectLedgerCodes()); }
inline QString everyVendor() { return db::CodeBatches::everyCode(reports::analysis::purchaseCodes()); }

// The columns of projectLedgerSql(), in its order.
enum PaymentLedgerColumn : int {
    kKojicd,
    kKojinm,
    kContract,
    kContractTax,
    kKanseiym,
    kBunm,
    kStartym,
    kEndym,
    kYmd,
    kPayDay,
    kGyoscd,
    kGyosnm,
    kNaiyo,
    kDaicd,
    kAmount,
    kTax,
    kHaraibi,
    kGyono,
    kRowid
};

// 工事別支払明細台帳's query read bare, each line as the ledger's reader
// reads it, every line first and then in the ledger's order, the header's
// fields once a project code, as the reader keeps them.
class PaymentLedgerRows final : public reports::analysis::PaymentLedgerRows {
public:
    PaymentLedgerRows(BareStatement& st, const reports::analysis::RangeRequest& range) : st_(st)
    {
        st_.bind(1, isoDate(range.from())).bind(2, range.end());
    }
    bool next(reports::analysis::PaymentLedgerLine& l, bool forFile) override
    {
        if (!read_)
            readAll(forFile);
        if (lines_.empty())
            return false;
        l = reports::analysis::PaymentLedgerLine(std::move(lines_.front().line));
        header_ = lines_.front().header;
        lines_.pop_front();
        return true;
    }
    QString headerLine() override
    {
        const Header& h = headers_[header_];
        return reports::analysis::projectHeaderLine(h.code, h.name, h.contract, h.contractTax, h.completed, h.workType,
                                                    h.start, h.end);
    }

private:
    struct Header {
        QVariant code, name, contract, contractTax, completed, workType, start, end;
    };
    struct Read {
        reports::analysis::PaymentLedgerLine line;
        quint32 header;
    };
    struct SameCode {
        bool operator()(const db::StoredValue& a, const db::StoredValue& b) const
        {
            return db::compareStored(a, b) < 0;
        }
    };

    void readAll(bool forFile)
    {
        read_ = true;
        db::StoredOrder<6> order;
        std::map<db::StoredValue, quint32, SameCode> headerOfCode;
        sqlite3_stmt* r = st_.get();
        while (st_.next()) {
            reports::analysis::PaymentLedgerLine l;
            l.project = st_.number(kKojicd);
            l.projectText = st_.codeText(kKojicd);
            l.ymd = st_.value(kYmd, true);
            l.payDay = st_.value(kPayDay);
            l.vendor = int(st_.number(kGyoscd));
            l.vendorText = st_.codeText(kGyoscd);
            l.vendorName = st_.text(kGyosnm);
            l.text = st_.text(kNaiyo);
            l.major = int(st_.number(kDaicd));
            l.amount = st_.number(kAmount);
            l.tax = st_.number(kTax);
            if (forFile) {
                l.storedProjectName = st_.storedText(kKojinm);
                l.storedVendorName = st_.storedText(kGyosnm);
            }
            db::StoredValue code = storedValue(r, kKojicd);
            auto [header, added] = headerOfCode.try_emplace(code, quint32(headers_.size()));
            if (added)
                headers_.push_back({st_.value(kKojicd), st_.value(kKojinm), st_.value(kContract),
                                    st_.value(kContractTax), st_.value(kKanseiym, true), st_.value(kBunm),
                                    st_.value(kStartym, true), st_.value(kEndym, true)});
            order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), storedValue(r, kYmd),
                       storedValue(r, kPayDay), storedValue(r, kGyoscd), storedValue(r, kHaraibi),
                       storedValue(r, kGyono)},
                      st_.integer64(kRowid));
            lines_.push_back({std::move(l), header->second});
        }
        order.arrange(lines_);
    }

    BareStatement& st_;
    bool read_ = false;
    std::deque<Read> lines_;
    std::vector<Header> headers_;
    quint32 header_ = 0;
};

// 仕入帳's statements read bare as the book's readers read them: the
// account names, the range's lines put in the book's order, a vendor's and
// a project's names looked up one by one as the program's lookups do.
class PurchaseBookBare {
public:
    explicit PurchaseBookBare(sqlite3* h)
        : lines_(h, reports::analysis::purchaseLinesSql(everyVendor())),
          accounts_(h, "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"), vendors_(h, shell::Lookups::statementFor(u"GYOS_MST")),
          projects_(h, shell::Lookups::statementFor(u"KOJI_MST")), vendor_(lines_.column("GYOSCD")),
          ymd_(lines_.column("YMD")), naiyo_(lines_.column("NAIYO")), project_(lines_.column("KOJICD")),
          account_(lines_.column("ZAIMCD")), quantity_(lines_.column("Suryo")), unit_(lines_.column("TANI")),
          price_(lines_.column("TANKA")), amount_(lines_.column("KINGAKU")), tax_(lines_.column("Tax")),
          taxClass_(lines_.column("KAZEI")), payDay_(lines_.column("HARAIBI")), lineNo_(lines_.column("GYONO")),
          rowid_(lines_.column("rowid")), gyosname_(vendors_.column("GYOSNAME")), kojinm_(projects_.column("KOJINM"))
    {}
    // The names of the accounts 0 to 99.
    std::array<QString, 100> accountNames()
    {
        std::array<QString, 100> names;
        for (accounts_.reset(); accounts_.next();) {
            if (accounts_.isNull(0))
                continue;
            const int code = accounts_.integer(0);
            if (code >= 0 && code < int(names.size()))
                names[size_t(code)] = accounts_.text(1);
        }
        return names;
    }
    // The lines from `from` up to the bound `end`, in the book's order.
    std::deque<reports::analysis::PurchaseLine> lines(const QDate& from, const QString& end)
    {
        std::deque<reports::analysis::PurchaseLine> read;
        db::StoredOrder<4> order;
        sqlite3_stmt* r = lines_.get();
        for (lines_.bind(1, isoDate(from)).bind(2, end); lines_.next();) {
            reports::analysis::PurchaseLine l;
            l.vendor = int(lines_.number(vendor_));
            l.vendorText = lines_.codeText(vendor_);
            l.month = reports::analysis::monthText(lines_.value(ymd_, true));
            l.text = lines_.text(naiyo_);
            l.project = lines_.number(project_);
            l.projectText = lines_.codeText(project_);
            l.account = int(lines_.number(account_));
            l.quantity = lines_.number(quantity_);
            l.unit = lines_.text(unit_);
            l.price = lines_.number(price_);
            l.amount = lines_.number(amount_);
            l.tax = lines_.number(tax_);
            l.taxClass = int(lines_.number(taxClass_));
            db::StoredValue code = storedValue(r, vendor_);
            order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), storedValue(r, ymd_),
                       storedValue(r, payDay_), storedValue(r, lineNo_)},
                      sqlite3_column_int64(r, rowid_));
            read.push_back(std::move(l));
        }
        lines_.reset();
        order.arrange(read);
        return read;
    }
    QString vendorName(int vendor) { return lookUp(vendors_, vendor, gyosname_); }
    QString projectName(double project) { return lookUp(projects_, plain::round15(project), kojinm_); }

private:
    BareStatement lines_, accounts_, vendors_, projects_;
    const int vendor_, ymd_, naiyo_, project_, account_, quantity_, unit_, price_, amount_, tax_, taxClass_, payDay_,
        lineNo_, rowid_, gyosname_, kojinm_;
};

// The text readMajorAccountNames runs.
inline constexpr const char* kMajorNamesSql = "SELECT DAICD, DAINM FROM ZDAI_MST";

// The names readMajorAccountNames reads, read bare.
inline reports::analysis::MajorAccountNames readMajorAccountNames(BareStatement& majors)
{
    reports::analysis::MajorAccountNames names;
    for (majors.reset(); majors.next();) {
        if (majors.isNull(0))
            continue;
        const double code = majors.number(0);
        if (code >= 0 && code <= 9 && code == std::floor(code))
            names[size_t(code)] = majors.storedText(1);
    }
    return names;
}

}  // namespace bench_support
