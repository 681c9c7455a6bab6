// The printed lists of ten masters: what each list is (its table, range,
// paper, titles and table texts), as a report of the shared report run.
//
//     const MasterList* list = masterListByCode(code);
//     const ListRange range = masterListRange(*list, start, end);
//     shell::RunReport(masterListReport(*list), output, [&](shell::ReportPages& pages) {
//         return writeMasterList(*list, range, pages);
//     });
//
// The codes typed for the range reach the query as bound values only.
#pragma once

#include "platform/print/paper.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

namespace db {
class Recordset;
}
namespace print {
class PageDocument;
}
namespace shell {
class Lookups;
class ReportPages;
struct ReportDescription;
}  // namespace shell

namespace masters {

// One record of a list as its row builder reads it.
class ListRecord {
public:
    ListRecord(db::Recordset& rs, shell::Lookups& lookups) : rs_(rs), lookups_(lookups) {}
    // The field's NzText.
    QString text(const char* field) const;
    // The field's NzValue (Null as 0) formatted with the pattern ("0000").
    QString number(const char* field, const char* pattern) const;
    // The field's NzValue as a plain number: "12", "0" for Null.
    QString plainNumber(const char* field) const;
    // The field's NzValue as a whole number, for a name lookup.
    int code(const char* field) const;
    QVariant value(const char* field) const;
    shell::Lookups& lookups() const { return lookups_; }

private:
    db::Recordset& rs_;
    shell::Lookups& lookups_;
};

enum class CodeKind { Number, Text };

struct MasterList {
    int code;  // the list code the menu passes (1 .. 6, 8 .. 11)
    const char* table;
    const char* codeField;
    CodeKind codeKind;
    print::Paper paper;  // also the preview's PaperCode and the paper question's "Ａ４用紙"
    const char16_t* previewCaption;
    const char16_t* title;  // the page title
    const char* orderBy;
    int linesPerRecord;
    int pageLimit;   // a page is full once the line counter passes it
    bool hourglass;  // the long lists show the hourglass while they read
    const char16_t* format;
    const char16_t* header;
    QStringList (*row)(const ListRecord& record);  // the body row's cells
};

// All ten, in the order of their codes.
std::span<const MasterList> masterLists();
const MasterList* masterListByCode(int code);

// The range of codes of a run, from the two code boxes.
struct ListRange {
    bool all = true;    // an empty start box: the whole table
    QVariant from, to;  // numbers or texts, both included
    QString endText;    // what the end box holds afterwards
};
// An end below the start (as numbers for number codes, by character code
// for text codes) becomes the start: the end box takes the start's text.
// Number boxes read the number at the start of their text, 0 for none.
ListRange masterListRange(const MasterList& list, const QString& startText, const QString& endText);

// The query of a run and its bound values.
QString masterListSql(const MasterList& list, const ListRange& range);
QVariantList masterListParams(const ListRange& range);

// The list as a report: its paper, the preview caption, and the page head
// (title, the run time read once from `clock`, page number, table header).
shell::ReportDescription masterListReport(const MasterList& list,
                                          const QDateTime& runTime = QDateTime::currentDateTime());

// The report's body: the list's records in the range, one table row each;
// false when there are none.
bool writeMasterList(const MasterList& list, const ListRange& range, shell::ReportPages& pages);

}  // namespace masters
