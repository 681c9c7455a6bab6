// The bare readers of the heavy reports' statements, for their own
// benchmarks and the scale benchmark: each row read through the C API with
// the conversions of the program's reader, into the program's own row.
#pragma once

#include "bare_sqlite.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/ledgers/project_ledger.h"
#include "stored_rows.h"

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
            l.ymd = st_.value(kYmd, true);
            l.payDay = st_.value(kPayDay);
            l.vendor = int(st_.number(kGyoscd));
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
