// A business database of realistic size, written from the fresh template:
// vendors, customers, employees, the code masters, projects, years of
// invoice lines grouped into monthly slips with their payment headers, and
// the projects' deposits, estimates (their budget in KOJI_MST) and orders;
// the projects form completion groups of one to four, each member carrying
// the first member's code in KANKOJICD.
// The same options and seed always give the same file.
#pragma once

#include <QString>

namespace gendata {

struct Options {
    int projects = 5000;   // KOJI_MST
    int vendors = 800;     // GYOS_MST
    int customers = 300;   // KKYA_MST
    int lines = 500000;    // SEIK_HYO
    int firstYear = 2014;  // the first fiscal year (April to March)
    int years = 10;
    unsigned seed = 1;
};

// The default office with its projects, vendors, customers and lines all
// multiplied by factor.
inline Options scaled(int factor)
{
    Options o;
    o.projects *= factor;
    o.vendors *= factor;
    o.customers *= factor;
    o.lines *= factor;
    return o;
}

// Copies the template to outPath and fills it. The file appears only when
// complete; false with *error otherwise.
bool generate(const QString& templatePath, const QString& outPath, const Options& options, QString* error = nullptr);

// A generated database kept in the temporary folder under a name made from
// the options and the template, written on first use. Callers that change
// it must work on a copy. Returns the path, or an empty text with *error.
QString cachedDatabase(const QString& templatePath, const Options& options, QString* error = nullptr);

// What the generator wrote, for benchmarks that pick their rows: the busiest
// vendor of a month is always vendor 1, and every month of every year has
// invoice lines.
inline int busiestVendor() { return 1; }

}  // namespace gendata
