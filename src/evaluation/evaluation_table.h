// The evaluation work table KEIS_HYO: one row per project of an evaluation
// year, built from the projects and their masters, numbered for the
// certificates, corrected by the editor, and read by every certificate,
// history and letter print. Its data file KEISIN.TXT is written with it.
//
// Every write here runs in one transaction of the default workspace: a
// failure leaves the table as it was.
#pragma once

#include "shell/stored_sets.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

namespace text {
class CsvWriter;
}

namespace evaluation {

// Work types from this code on (general administration) never enter.
inline constexpr int OverheadWorkType = 90;
// The contract class whose customers get a certificate number.
inline constexpr int CertificateClass = 2;

inline const QString kKeisinFileName = QStringLiteral("KEISIN.TXT");

// The table's fields in the order of the data file.
inline constexpr int kKeisinFields = 29;
namespace Field {
enum : int {
    KNO,
    NENDO,
    KKYACD,
    BUCD,
    KOJI,
    KOJICD,
    KOJINAME,
    KOJINM,
    BUNM,
    RYAKU,
    SYUCD,
    KINGAKU,
    TAX,
    STARTYM,
    ENDYM,
    KKYANM,
    KKYANM2,
    POST,
    ADDR1,
    ADDR2,
    TEL,
    KEISKB,
    TANTOCD,
    SYAINM,
    PC,
    UKEKB,
    UKENM,
    BASYOCD,
    BASYONM,
};
}  // namespace Field
const std::array<const char*, kKeisinFields>& keisinFields();
// The data file's first line.
const QStringList& keisinCaptions();

// One row's values in the order of keisinFields(): Null as an invalid
// QVariant, dates as QDate (or their stored text).
using KeisinValues = std::array<QVariant, kKeisinFields>;

// The caption line, and one row as its line: texts quoted as they stand,
// numbers bare, Null as #NULL#; RYAKU trimmed and "" when Null; the dates
// "yyyy/mm/dd" or #NULL#.
void writeKeisinCaptions(text::CsvWriter& out);
void writeKeisinRow(text::CsvWriter& out, const KeisinValues& values);

// The statements of the build, in the order they run: the delete, then the
// one insert that copies the year's projects below OverheadWorkType (bound:
// the year) with the names of their five masters and the certificate
// numbers, in the order BUCD, KKYACD, KINGAKU descending. And the read of
// the rows for the file.
QString buildDeleteSql();
QString buildInsertSql();
QString keisinSelectSql();

// Projects of the year, of any work type.
int CountProjectsOfYear(int year);

// What a build killed after its file was whole and before that file took
// its name left beside the file at path (its work file, of a process of
// this computer that runs no more), settled: the work file takes the name
// when it holds the table's rows as the file would, and goes otherwise.
enum class KilledBuild {
    None,             // nothing was left (or the table could not be read)
    Named,            // the file now holds the table's rows
    Removed,          // removed; the file is an earlier one, not the table's rows
    RemovedAgreeing,  // removed; the file holds the table's rows as it is
};
KilledBuild SettleKilledBuild(const QString& path);

// Empties KEIS_HYO and refills it with the year's projects, then writes
// every row to the file at path (under a temporary name, from the rows of
// the same transaction). The transaction commits once the file is on the
// disk; the file then takes its name. A failure before the commit
// (db::Error, text::FileError) leaves the table and an earlier file as they
// were (a full disk told naming the data folder); a failed rename after it
// (text::FileError) says that the table holds the new rows and the file its
// earlier ones. Returns the rows built.
int BuildEvaluationTable(int year, const QString& path);

// The editor's rows: the whole table ordered by BUCD, KKYACD, KOJICD and
// KINGAKU descending.
// With `print`: the fingerprint of the table's rows as read, in the same
// snapshot. With `stored`: each row's values to write back as they stand
// (db::asStored, a text in another program's code page with its bytes).
std::vector<KeisinValues> LoadEvaluationRows(shell::RowsPrint* print = nullptr,
                                             std::vector<KeisinValues>* stored = nullptr);
// The table's rows as stored now, as a refusal of a save names them.
shell::StoredSet StoredEvaluationRows();
// Replaces the whole table by the rows, in their order, in one transaction;
// a failure (db::Error) leaves the table as it was.
void SaveEvaluationRows(const std::vector<KeisinValues>& rows);

}  // namespace evaluation
