// The bare side of ZAIM_Z.CSV's names: the vendors and the year's projects
// read as the program reads them (exports::journal::inspectionVendorsSql,
// inspectionProjectsSql), in the read's snapshot, for the lines of its
// statement to find after it, the vendor by its code as the engine
// compares two codes, the project by its row.
#pragma once

#include "bare_sqlite.h"
#include "export/journal/inspection_file.h"
#include "platform/db/stored_order.h"
#include "stored_rows.h"

#include <QHash>
#include <QString>

#include <map>

namespace bench_support {

class InspectionNamesBare {
public:
    struct Vendor {
        QString name, address;
    };
    explicit InspectionNamesBare(sqlite3* h)
        : vendors_(h, exports::journal::inspectionVendorsSql()), projects_(h, exports::journal::inspectionProjectsSql())
    {}
    void read(int year)
    {
        vendorOf_.clear();
        nameOf_.clear();
        for (vendors_.reset(); vendors_.next();)
            if (db::StoredValue code = storedValue(vendors_.get(), 0); !code.isNull())
                vendorOf_.emplace(std::move(code), Vendor{vendors_.text(1), vendors_.text(2)});
        for (projects_.bind(1, year); projects_.next();)
            nameOf_.insert(projects_.integer64(0), projects_.text(1));
    }
    // The vendor of a line's code column, or none: the line is left out.
    const Vendor* vendor(sqlite3_stmt* line, int column) const
    {
        const auto v = vendorOf_.find(storedValue(line, column));
        return v == vendorOf_.end() ? nullptr : &v->second;
    }
    QString project(qint64 row) const { return nameOf_.value(row); }

private:
    BareStatement vendors_, projects_;
    std::map<db::StoredValue, Vendor, db::StoredLess> vendorOf_;
    QHash<qint64, QString> nameOf_;
};

}  // namespace bench_support
