// 工事経歴書編集: the whole evaluation table in one grid, corrected row by
// row before the certificates and the history are printed. Enter checks a
// cell against its master and fills its name; the contract amount gives the
// tax; 終了 and the close box rewrite the table from the grid in one
// transaction, 中止 leaves it as it was. The certificate numbers and the
// other fields the grid does not show travel with their row in hidden
// columns.
#pragma once

#include "entry/frame/entry_frame.h"
#include "evaluation/evaluation_table.h"
#include "masters/gridmaster/gridmaster.h"

#include <optional>
#include <vector>

class QStatusBar;

namespace evaluation {

namespace EditorCol {
inline constexpr int WorkType = 0;
inline constexpr int WorkTypeName = 1;
inline constexpr int Customer = 2;
inline constexpr int CustomerName = 3;
inline constexpr int ContractType = 4;
inline constexpr int ContractTypeName = 5;
inline constexpr int Project = 6;
inline constexpr int ProjectName = 7;
inline constexpr int Site = 8;
inline constexpr int SiteName = 9;
inline constexpr int Employee = 10;
inline constexpr int EmployeeName = 11;
inline constexpr int Amount = 12;
inline constexpr int Tax = 13;
inline constexpr int Pc = 14;
inline constexpr int Start = 15;
inline constexpr int End = 16;
inline constexpr int ContractClass = 17;
inline constexpr int ContractClassName = 18;
inline constexpr int FirstCarried = 19;  // KNO, NENDO, KOJICD, KOJINM, RYAKU, SYUCD, KKYANM2, POST, ADDR1, ADDR2, TEL
inline constexpr int Count = 30;
}  // namespace EditorCol

// A row's cells as the grid shows them: numbers as their value (0 for
// Null), texts trimmed, dates "yyyy/mm/dd"; the class name beside its code.
QStringList editorCells(const KeisinValues& row, const QString& className);
// The values a saved row stores: numbers as the value of their text (0
// when empty, amounts in whole yen), texts trimmed, dates read or Null; a
// text with a kept value (db::asStored, per column) goes back as stored.
KeisinValues editorValues(const QStringList& cells, const QVariantList& kept = {});
// The text columns' values as stored (LoadEvaluationRows' `stored`: per
// column db::asStored, a text in another program's code page with its
// bytes), kept while the cells show them as loaded; invalid for a Null
// text, saved empty, and for the other columns.
QVariantList editorKeptValues(const KeisinValues& stored);
// The check before a save, from the top: a row with anything in it but no
// work type above 0 (MSG0010 工種№), and a date cell that is no date. A row
// holding nothing but the zeros of a new row is blank and left out.
std::optional<masters::CellFault> checkEditorRows(const masters::GridRows& rows);
// The rows the save writes, in grid order: those with a work type above 0;
// `kept` per row as editorValues takes it.
std::vector<KeisinValues> editorRecords(const masters::GridRows& rows, const masters::KeptCells& kept = {});
// What a date cell that is no date is refused with.
QString dateRefusal(int col);

class KSI0010 : public entry::EntryFrame {
    Q_OBJECT
public:
    explicit KSI0010(QWidget* parent = nullptr);

    QStatusBar* stbMessage;

protected:
    std::optional<masters::CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void resetHeader() override {}
    void cellEntered(int row, int col) override;
    // The rule of a cell: on Enter with its message (told), when the cell
    // is left otherwise without a word; a code column's is its lookup.
    bool cellRule(int row, int col, bool told) override;

private:
    void fill();
    masters::GridRows rows() const;
    masters::KeptCells keptCells() const;
    bool rule(int row, int col, bool tell);
    void taxFromAmount(int row);

    int newRate_ = 0;
    double amountAtEntry_ = 0;
};

}  // namespace evaluation
