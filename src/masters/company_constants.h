// ｺﾝｽﾀﾝﾄﾏｽﾀ保守: the company constants, the one row of CONS_MST. The screen
// keeps the company's names, the tax rates with their change date, the
// eight stamp labels, the budget rate and the slip entry style; the other
// columns of the row belong to other screens and are never written here.
#pragma once

#include "platform/widgets/function_keys.h"
#include "shell/others_changes.h"
#include "shell/stored_record.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

class QGroupBox;
class QRadioButton;

namespace widgets {
class ImDate;
class ImNumber;
class ImText;
}  // namespace widgets

namespace masters {

struct CompanyConstants {
    QString address;                // ADDRESS
    QString company;                // KAISYANM
    QString assoc;                  // KAINM
    QString daihyo;                 // DAIHYO
    double oldTax = 0;              // OLDTAX
    double newTax = 0;              // NEWTAX
    QDate kaiseibi;                 // KAISEIBI, invalid for Null
    int denpyo = 1;                 // DENPYO: 1 通常, 2 詳細
    std::array<QString, 8> stamps;  // STAMP1 .. STAMP8
    double ritu = 0;                // RITU
    QVariantMap stored;             // the texts read (not Null), by column: one left so goes back as stored
    shell::StoredFields fields;     // the row's stored fields as read
};

// The screen's fields: each column, its caption, and its value in `c` (a
// text as shown or as stored).
struct ConstantField {
    QString column;
    QString caption;
};
const std::vector<ConstantField>& ConstantFields();
QVariant FieldValue(const CompanyConstants& c, int field);
// Gives `to` the field's value of `from`.
void CopyField(CompanyConstants& to, const CompanyConstants& from, int field);

// The first row of CONS_MST, or none when the table has no row. Database
// errors raise db::Error.
std::optional<CompanyConstants> loadConstants();
// Writes, in one transaction, the fields of `values` that differ from
// `shown` (the screen as loaded) into that row and nothing else, a text
// shown as it was read as stored; without a change nothing is written. A
// changed field another computer changed since the load refuses the save
// (shell::ChangedElsewhere naming it); a table without its row is an error
// (db::Error); either way nothing is written.
void storeConstants(const CompanyConstants& values, const CompanyConstants& shown);

class KJM0110 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KJM0110(QWidget* parent = nullptr);

    // 終了: check and store; true when the row was written.
    bool store();   // also the store step of F1, the close box and the exit
    void cancel();  // F10

    CompanyConstants values() const;
    void showValues(const CompanyConstants& values);

    widgets::ImText* txtAddress;
    widgets::ImText* txtKaisyaNM;
    widgets::ImText* txtKaiNM;
    widgets::ImText* txtDaihyo;
    widgets::ImNumber* cnbOldTax;
    widgets::ImNumber* cnbNewTax;
    widgets::ImDate* cdtKaiseibi;
    std::array<widgets::ImText*, 8> ctxStamp{};
    widgets::ImNumber* imnRITU;
    std::array<QRadioButton*, 2> chkDenpyo{};
    QGroupBox* frmAnzen = nullptr;
    QGroupBox* frmTax = nullptr;
    QGroupBox* frmStamp = nullptr;
    QGroupBox* Frame1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool check();
    void load();
    // A save refused by another computer's change: each field as typed, as
    // compared with (`base`) and as stored now (shell/others_changes.h).
    shell::OthersChanges othersChanges(const CompanyConstants& typed, const CompanyConstants& base,
                                       const CompanyConstants& now) const;
    // ほかの変更を読み込む: the row as stored now, with this screen's changes
    // that met no other put back.
    void takeOthersChanges(const shell::OthersChanges& met, const CompanyConstants& typed, const CompanyConstants& now);
    // The box or option showing the field of ConstantFields().
    QWidget* fieldBox(int field) const;

    CompanyConstants shown_;  // the screen as loaded
    bool saved_ = false;
    QVariantMap stored_;  // the texts as loaded
    // The text a box was given at load: a box that still shows it hands it back.
    void showText(widgets::ImText* box, const QString& text);
    QString textOf(const widgets::ImText* box) const;
    QHash<const widgets::ImText*, QString> shownTexts_;
};

}  // namespace masters
