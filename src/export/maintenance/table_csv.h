// The table files of the backup: one CSV file per table, code page 932 with
// CR LF. Line 1 names the fields in the table's order, each in double
// quotes; every further line is one row. A value's form follows its
// column's declared type:
//   INTEGER, REAL   " 12 ", "-5 ", " 123.5 ": a sign place (a blank when not
//                   negative), the shortest decimal that reads back as the
//                   same number (never an exponent), one blank; Null as 0
//   DATE            "2024/05/01" in double quotes, "" for Null; a day stored
//                   by another tool with blanks beside it or a time of day
//                   after it as that day
//   TEXT(n)         the text without outer blanks, in double quotes; one
//                   another tool stored in code page 932's own bytes as
//                   those bytes
//   TEXT (memo)     the same, bare unless it holds a comma, a quote or a line break
// An empty text in a number field (another tool's empty cell) is written as
// Null is, 0. A value the restore could not take back as stored is written
// in a form it takes (ValueChange).
// A double quote inside a quoted value is written twice, and read back as
// one. Reading goes record by record: a quoted value may hold commas,
// doubled quotes and line breaks.
#pragma once

#include "platform/db/table_layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace maintenance {

// What a value became in the file where the restore could not take it back
// as stored.
struct ValueChange {
    enum Kind : quint8 {
        None,
        EmptyNumber,  // an empty text in a number field: 0
        Number,       // a number field's text that reads as a number as a clerk types one: that number
        Zero,         // any other value of a number field (a text, bytes, an infinite number): 0
        Marks,        // a text with characters code page 932 lacks: each of them "?"
    };
    Kind kind = None;
    double number = 0;  // Number: what was written
    int marks = 0;      // Marks: the characters written as "?"
};

// One data line being written into `out`: values in column order, then end().
// A text with a character outside code page 932, or a number that is not
// finite, given to text(), memo() or real() raises db::Error naming it.
class CsvLine {
public:
    explicit CsvLine(QByteArray& out) : out_(out) {}
    // The value in its column's form; one the restore could not take back as
    // stored is written as the change says. `wholeBits` is the width of a
    // whole-number field (16 or 32).
    ValueChange value(const db::TableColumn& column, const QVariant& v, int wholeBits = 32);
    // A text stored as code page 932's bytes (not UTF-8), written as they
    // stand, without outer blanks.
    void storedBytes(const db::TableColumn& column, QByteArrayView cp932);
    void integer(qint64 n);
    void real(double x);
    void date(const QDate& d);
    void text(const QString& s);  // TEXT(n)
    void memo(const QString& s);  // TEXT without a limit
    void header(const QString& name);
    void end();

private:
    void separate();
    char* begin(char* buf);  // the separator into buf; returns where the value goes
    // A text, quoted unless a memo needs no quotes; false when some
    // character had no form and was written "?".
    bool written(const QString& s, bool memo);
    // A text's bytes by the same rule.
    void textBytes(QByteArrayView bytes, bool memo);
    ValueChange textValue(const QString& s, bool memo);
    ValueChange numberText(const db::TableColumn& column, const QVariant& v, int wholeBits);
    QByteArray& out_;
    bool first_ = true;
    QString what_;  // the column being written, for an error
};

// The header line of a table's file, with its CR LF.
QByteArray csvHeader(const db::TableInfo& table);

// A fault in a file: the line it starts on (the header is line 1), the
// field's place in the record (from 0; -1 for the record as a whole) and why.
struct CsvFault {
    int line = 0;
    int field = -1;
    QString reason;
};

// Reads the records of a file one by one; `firstLine` is the line number
// of data's first line (a block of a file's records read on its own).
class CsvRecords {
public:
    explicit CsvRecords(QByteArrayView data, int firstLine = 1);

    struct Field {
        QByteArrayView bytes;  // unquoted, doubled quotes made single; bare values trimmed
        bool quoted = false;
    };
    // The next record, false at the end of the file (blank lines at its end
    // are no records). A malformed record fills *fault and returns false.
    bool next(std::vector<Field>& fields, CsvFault* fault);
    int line() const { return recordLine_; }  // the line the last record started on
    int nextLine() const { return lineNo_; }  // the line the next record would start on

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    int lineNo_ = 1;
    int recordLine_ = 0;
    std::string scratch_;
    struct Pending {
        qsizetype start, length;
        bool inScratch, quoted;
    };
    std::vector<Pending> pending_;
};

// Reads one field as its column takes it: a number (Null never: an empty
// number is 0), a date (empty: Null), a text (empty stays empty). Returns
// false with *reason when the value does not fit the column's type; the
// column's byte limit and code page are the caller's check (checkStorable).
bool readValue(const db::TableColumn& column, const CsvRecords::Field& field, QVariant* out, QString* reason);

// A field's bytes as the user reads them in a message.
QString shownValue(const CsvRecords::Field& field);

}  // namespace maintenance
