/*
 * Loads, shows, checks and saves the company's constants, kept in one row of CONS_MST. A field is
 * known by its index in ConstantFields(), and comparing, copying, showing and saving go by that
 * index. Loading fills the boxes and keeps what they then hold as the baseline in shown_; a save
 * writes only the fields that differ from it, in one transaction that first checks the row is
 * still as read. Where another computer changed the row meanwhile, the clerk's choice either moves
 * the comparison base and saves again, or merges the stored row into the screen.
 */
#include "masters/company_constants.h"

#include "platform/db/db.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/others_changes.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/stored_cells.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <cmath>
#include <vector>

namespace masters {

namespace {

// Position i here goes with stamps[i] and ctxStamp[i]; a new order would put the stamps into other
// columns.
const QStringList kStampFields{u"STAMP1"_qs, u"STAMP2"_qs, u"STAMP3"_qs, u"STAMP4"_qs,
                               u"STAMP5"_qs, u"STAMP6"_qs, u"STAMP7"_qs, u"STAMP8"_qs};

// A value that is no number comes out as 0, which check() treats as missing for the two tax rates.
double number(const QVariant& v) { return db::NzValue(v).toDouble(); }

// Where ConstantFields() holds the fields that are not one of the first seven.
constexpr int kFirstStampField = 7;
// The eight stamps take indexes 7 to 14, so the rate is 15 and the slip style 16. A field added to
// ConstantFields() ahead of these moves them, and the literal case numbers 0 to 6 in the switches
// below have to follow too.
constexpr int kRituField = 15;
constexpr int kDenpyoField = 16;

// The screen's controls in the order they are made: the three frames with
// their boxes, the stamps in two columns of four ("１." to "８."), the
// budget rate and the slip entry style.
std::vector<widgets::ControlSpec> controlTable(KJM0110& s)
{
    using widgets::ImeMode::Hiragana;
    static constexpr const char* kStampNames[] = {"ctxStamp(0)", "ctxStamp(1)", "ctxStamp(2)", "ctxStamp(3)",
                                                  "ctxStamp(4)", "ctxStamp(5)", "ctxStamp(6)", "ctxStamp(7)"};
    // The table holds the addresses of the screen's pointer members, not their values, so it can
    // be built before any control exists. A box names its frame by object name in .in, and the
    // frame stands ahead of it in the table.
    std::vector<widgets::ControlSpec> table{
        {.member = &s.frmAnzen,
         .objectName = "frmAnzen",
         .format = u"安全会費領収書宛先"_qs,
         .twips = {1100, 400, 5550, 1920},
         .mincho = 12},
        {.member = &s.txtAddress,
         .objectName = "txtAddress",
         .caption = u"住所"_qs,
         .twips = {295, 395, 4755, 330},
         .ime = Hiragana,
         .in = "frmAnzen"},
        {.member = &s.txtKaisyaNM,
         .objectName = "txtKaisyaNM",
         .caption = u"会社名"_qs,
         .twips = {295, 715, 4755, 330},
         .ime = Hiragana,
         .in = "frmAnzen"},
        {.member = &s.txtKaiNM,
         .objectName = "txtKaiNM",
         .caption = u"会名称"_qs,
         .twips = {295, 1035, 4755, 330},
         .ime = Hiragana,
         .in = "frmAnzen"},
        {.member = &s.txtDaihyo,
         .objectName = "txtDaihyo",
         .caption = u"代表者"_qs,
         .twips = {295, 1355, 4755, 330},
         .ime = Hiragana,
         .in = "frmAnzen"},
        {.member = &s.frmTax,
         .objectName = "frmTax",
         .format = u"消費税"_qs,
         .twips = {1100, 2400, 5550, 1600},
         .mincho = 12},
        {.member = &s.cnbOldTax,
         .objectName = "cnbOldTax",
         .format = u"#0"_qs,
         .caption = u"旧消費税(％)"_qs,
         .twips = {345, 380, 2295, 330},
         .min = -99,
         .max = 99,
         .in = "frmTax"},
        {.member = &s.cnbNewTax,
         .objectName = "cnbNewTax",
         .format = u"#0"_qs,
         .caption = u"新消費税(％)"_qs,
         .twips = {345, 720, 2295, 330},
         .min = -99,
         .max = 99,
         .in = "frmTax"},
        {.member = &s.cdtKaiseibi,
         .objectName = "cdtKaiseibi",
         .format = u"yyyy/mm/dd"_qs,
         .caption = u"改正日"_qs,
         .twips = {345, 1060, 2985, 330},
         .in = "frmTax"},
        {.member = &s.frmStamp,
         .objectName = "frmStamp",
         .format = u"印  章"_qs,
         .twips = {1100, 4100, 5550, 1755},
         .mincho = 12},
    };
    // The first four go in the left column and the rest in the right. For i = 5: left is 2500, top
    // is 295 + 320 * 1 = 615, the label is the full-width 6 (0xFF11 + 5) with a dot, and the name
    // comes from field 7 + 5 = 12.
    for (int i = 0; i < 8; ++i)
        table.push_back({.member = &s.ctxStamp[size_t(i)],
                         .objectName = kStampNames[i],
                         .caption = QStringLiteral("%1.").arg(QChar(0xFF11 + i)),
                         .twips = {i < 4 ? 295 : 2500, 295 + 320 * (i % 4), 1995, 330},
                         .ime = Hiragana,
                         .in = "frmStamp",
                         .name = ConstantFields()[size_t(kFirstStampField + i)].caption});
    const widgets::ControlSpec below[] = {
        {.member = &s.imnRITU,
         .objectName = "imnRITU",
         .format = u"##0"_qs,
         .caption = u"実行予算掛率（％）"_qs,
         .twips = {1200, 6000, 3135, 345},
         .min = -999,
         .max = 999},
        {.member = &s.Frame1,
         .objectName = "Frame1",
         .format = u"請求伝票入力選択"_qs,
         .twips = {7080, 4200, 3855, 1695},
         .mincho = 12},
        {.member = &s.chkDenpyo[0],
         .objectName = "chkDenpyo(0)",
         .format = u"請求伝票（通常入力）"_qs,
         .twips = {360, 480, 3255, 255},
         .in = "Frame1",
         .mincho = 12},
        {.member = &s.chkDenpyo[1],
         .objectName = "chkDenpyo(1)",
         .format = u"請求伝票（詳細入力）"_qs,
         .twips = {360, 960, 3255, 375},
         .in = "Frame1",
         .mincho = 12},
    };
    table.insert(table.end(), std::begin(below), std::end(below));
    return table;
}

}  // namespace

// An empty table gives nullopt, which is not an error; a failed read is left to the caller to
// catch.
std::optional<CompanyConstants> loadConstants()
{
    db::Database database = shell::OpenDatabase();
    // The row is read twice below, once as values and once as the stored fields a save compares
    // with. The snapshot keeps both reads on the same state, so a save from another computer
    // cannot fall between them.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM CONS_MST"), db::ReadOnly);
    if (rs.Eof())
        return std::nullopt;
    CompanyConstants c;
    // Kept beside the converted values because those lose detail: a Null and an empty text look
    // the same in them. The save checks the row against these fields instead.
    c.fields = shell::StoredFields::Read(database, u"CONS_MST"_qs, u"rowid = (SELECT min(rowid) FROM CONS_MST)"_qs, {});
    c.address = db::NzText(rs.value("ADDRESS"));
    c.company = db::NzText(rs.value("KAISYANM"));
    c.assoc = db::NzText(rs.value("KAINM"));
    c.daihyo = db::NzText(rs.value("DAIHYO"));
    c.oldTax = number(rs.value("OLDTAX"));
    c.newTax = number(rs.value("NEWTAX"));
    // Only the first ten characters count, so 2019-10-01 00:00:00 is read as 2019-10-01. A Null
    // leaves the date invalid, which the screen shows as an empty box.
    const QVariant date = rs.value("KAISEIBI");
    if (!date.isNull())
        c.kaiseibi = QDate::fromString(date.toString().left(10), Qt::ISODate);
    // Anything but 2, a Null included, counts as 1, the normal entry; showValues() draws the same
    // line.
    c.denpyo = number(rs.value("DENPYO")) == 2 ? 2 : 1;
    for (int i = 0; i < 8; ++i)
        c.stamps[static_cast<size_t>(i)] = db::NzText(rs.value(kStampFields[i]));
    c.ritu = number(rs.value("RITU"));
    // A Null text is stored empty, as ever.
    for (const QString& column : QStringList{u"ADDRESS"_qs, u"KAISYANM"_qs, u"KAINM"_qs, u"DAIHYO"_qs} + kStampFields)
        if (const QVariant v = rs.value(column); !v.isNull())
            c.stored.insert(column, v);
    return c;
}

// The position in this list is the field number used throughout, also for the parts handed to the
// others' changes box. It must agree with FieldValue(), CopyField(), fieldBox() and the index
// constants above.
const std::vector<ConstantField>& ConstantFields()
{
    static const std::vector<ConstantField> fields = [] {
        // In the screen's order: the frames down the left, then the slip entry style beside them.
        std::vector<ConstantField> f{{u"ADDRESS"_qs, u"住所"_qs},          {u"KAISYANM"_qs, u"会社名"_qs},
                                     {u"KAINM"_qs, u"会名称"_qs},          {u"DAIHYO"_qs, u"代表者"_qs},
                                     {u"OLDTAX"_qs, u"旧消費税(％)"_qs}, {u"NEWTAX"_qs, u"新消費税(％)"_qs},
                                     {u"KAISEIBI"_qs, u"改正日"_qs}};
        for (int i = 0; i < 8; ++i)
            f.push_back({kStampFields[i], QStringLiteral("印章%1").arg(QChar(0xFF11 + i))});
        f.push_back({u"RITU"_qs, u"実行予算掛率（％）"_qs});
        f.push_back({u"DENPYO"_qs, u"請求伝票入力選択"_qs});
        return f;
    }();
    return fields;
}

// The field must be from 0 to 16: the default branch takes what is left as a stamp and subtracts 7
// without a range check. A given field has the same type in both rows, so two results can be
// compared directly.
QVariant FieldValue(const CompanyConstants& c, int field)
{
    switch (field) {
    case 0: return c.address;
    case 1: return c.company;
    case 2: return c.assoc;
    case 3: return c.daihyo;
    case 4: return c.oldTax;
    case 5: return c.newTax;
    case 6: return c.kaiseibi;
    case kRituField: return c.ritu;
    case kDenpyoField: return c.denpyo;
    default: return c.stamps[static_cast<size_t>(field - kFirstStampField)];
    }
}

// The cases mirror FieldValue() and must change with it. Only the value is copied; the row's
// stored texts and stored fields stay those of the target.
void CopyField(CompanyConstants& to, const CompanyConstants& from, int field)
{
    switch (field) {
    case 0: to.address = from.address; break;
    case 1: to.company = from.company; break;
    case 2: to.assoc = from.assoc; break;
    case 3: to.daihyo = from.daihyo; break;
    case 4: to.oldTax = from.oldTax; break;
    case 5: to.newTax = from.newTax; break;
    case 6: to.kaiseibi = from.kaiseibi; break;
    case kRituField: to.ritu = from.ritu; break;
    case kDenpyoField: to.denpyo = from.denpyo; break;
    default:
        to.stamps[static_cast<size_t>(field - kFirstStampField)]
            = from.stamps[static_cast<size_t>(field - kFirstStampField)];
        break;
    }
}

namespace {

// The check and the update both use this condition, so they meet the same row, and further rows in
// the table are left alone.
const QString kConstantsRow = QStringLiteral("rowid = (SELECT min(rowid) FROM CONS_MST)");

// What the save writes for a field: a text shown as read goes back as stored.
QVariant toWrite(const CompanyConstants& c, int field)
{
    const QString& column = ConstantFields()[size_t(field)].column;
    const QVariant v = FieldValue(c, field);
    switch (field) {
    // The old rate is stored as a whole number, halves rounded away from zero: 7.5 becomes 8 and
    // -7.5 becomes -8. The new rate goes out below as it is.
    case 4: return static_cast<qint64>(std::llround(c.oldTax));
    // An empty date box is stored as Null.
    case 6: return c.kaiseibi.isValid() ? QVariant(c.kaiseibi) : QVariant();
    case 5:
    case kRituField:
    case kDenpyoField: return v;
    default: return shell::BoxTextToWrite(v.toString(), c.stored, column, db::NzText(v));
    }
}

}  // namespace

namespace {

// The program never appends the row: without it nothing is stored.
const QString kConstantsMissing = QStringLiteral(
    "データファイルに、コンスタントの行（CONS_MST）がありません。ほかのプログラムで削除された"
    "おそれがあります。\n入力した内容は保存していません（画面には残っています）。");

}  // namespace

// Writes the fields of c that differ from shown, and throws if the row is gone or no longer as
// read. A throw leaves before the commit. Both rows should come from the boxes, as values() gives
// them, so that only the clerk's edits count as differences.
void storeConstants(const CompanyConstants& c, const CompanyConstants& shown)
{
    // Only the screen's columns, and of them the changed ones: SORT5, SORT1,
    // KCODE1..3 and KAIKEIO belong to other screens and keep whatever they hold.
    shell::FieldChanges changes;
    const auto& fields = ConstantFields();
    for (int i = 0; i < int(fields.size()); ++i)
        if (FieldValue(c, i) != FieldValue(shown, i))
            changes.push_back({fields[size_t(i)].column, fields[size_t(i)].caption, toWrite(c, i)});
    // Nothing edited means no transaction, no check of the row and no error, even when the row is
    // missing.
    if (changes.empty())
        return;
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // Read inside the transaction that also updates, so the row that is checked is the row that is
    // written.
    const shell::StoredFields now = shell::StoredFields::Read(database, u"CONS_MST"_qs, kConstantsRow, {});
    if (!now.exists())
        throw db::Error(kConstantsMissing);
    // Only the columns about to be written are handed over as changes, with the fields as they
    // were read as the other side of the comparison.
    shell::RequireFieldsUnchanged(now, shown.fields, changes, u"コンスタント"_qs);
    // Column names come from ConstantFields() and values go in as parameters. With the new rate
    // and the stamp 1 edited, the set list is NEWTAX = ?, STAMP1 = ? and the parameters follow in
    // the same order.
    QString sql;
    db::Params params;
    for (const shell::FieldChange& change : changes) {
        sql += (sql.isEmpty() ? QString() : u", "_qs) + change.column + u" = ?"_qs;
        params << change.value;
    }
    if (database.Execute(QStringLiteral("UPDATE CONS_MST SET %1 WHERE %2").arg(sql, kConstantsRow), params) == 0)
        throw db::Error(kConstantsMissing);
    database.Close();
    tx.Commit();
}

// --- the window ---

KJM0110::KJM0110(QWidget* parent) : FunctionKeyForm(widgets::KeyRegime::Entry, parent)
{
    setObjectName(QStringLiteral("KJM0110"));
    setWindowTitle(QStringLiteral("ｺﾝｽﾀﾝﾄﾏｽﾀ保守"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeTwips(12000, 8000);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();

    // This creates the controls, so whatever touches a box has to come after it.
    widgets::AddControls(this, controlTable(*this));
    // A box takes the byte limit of the CONS_MST column it stores into.
    const std::pair<widgets::ImText*, QString> limits[] = {
        {txtAddress, u"ADDRESS"_qs}, {txtKaisyaNM, u"KAISYANM"_qs}, {txtKaiNM, u"KAINM"_qs}, {txtDaihyo, u"DAIHYO"_qs}};
    for (const auto& [box, column] : limits)
        box->setMaxLength(shell::TextLimit(QStringLiteral("CONS_MST"), column));
    for (size_t i = 0; i < 8; ++i)
        ctxStamp[i]->setMaxLength(shell::TextLimit(QStringLiteral("CONS_MST"), kStampFields[int(i)]));
    cdtKaiseibi->setPlaceholderText(QStringLiteral("____/__/__"));
    // The two options are reached by mouse only; they are also left out of the input order below.
    for (QRadioButton* option : chkDenpyo)
        option->setFocusPolicy(Qt::ClickFocus);
    frmAnzen->installEventFilter(this);

    widgets::AddRule(this, 0, 6700, 12000);
    functionKeyBar()->setButtonLefts({110, 1065, 2025, 2970, 4065, 5025, 5970, 6915, 8070, 9015, 9975, 10920});
    placeFunctionKeyBar(6800);
    // 終了 saves before it closes; the store step set below returns false to report that the save
    // did not happen.
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    setLeavesScreen(1);
    setStoreStep([this] { return store(); });
    setFunctionKey(4, QStringLiteral(" "), {});
    setFunctionKey(5, QStringLiteral(" "), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    // 中止 stores nothing: no box refuses it, by its key or by a click.
    setLeavesScreen(10);
    setLeavesDatesUnchecked(10, [] { return true; });

    // The order runs down the left of the screen and ends at the budget rate, which has no next
    // box. Going back from the address leads to the rate.
    setInputOrder({txtAddress, txtKaisyaNM, txtKaiNM, txtDaihyo, cnbOldTax, cnbNewTax, cdtKaiseibi, ctxStamp[0],
                   ctxStamp[1], ctxStamp[2], ctxStamp[3], ctxStamp[4], ctxStamp[5], ctxStamp[6], ctxStamp[7], imnRITU});
    setNextInput(imnRITU, nullptr);
    setPreviousInput(txtAddress, imnRITU);
    // Last, because it fills the boxes and sets the cursor, which needs the controls, limits and
    // keys in place.
    load();
}

// Fills the boxes and sets the baseline for the next save. With an empty table the screen opens
// with blank boxes and default stored fields, and a save of anything typed then ends in the
// missing-row error.
void KJM0110::load()
{
    // A row that cannot be read must not be stored over from blank boxes.
    std::optional<CompanyConstants> row;
    if (!shell::RunWithErrorBox([&] { row = loadConstants(); })) {
        // load() runs inside the constructor, so the closing is queued until the event loop runs;
        // unloading here would act on a window still being built. The blank row set next lets the
        // rest of the method finish.
        QMetaObject::invokeMethod(
            this, [this] { unload(); }, Qt::QueuedConnection);
        row = CompanyConstants{};
    }
    showValues(row.value_or(CompanyConstants{}));
    // Taken back from the boxes and not from the row: if a box alters a value on being filled,
    // both sides of the later comparison carry the alteration and it does not pass for an edit.
    shown_ = values();
    // values() cannot supply the stored fields, so they are carried over from the row by hand.
    shown_.fields = row ? row->fields : shell::StoredFields();
    txtAddress->setFocus();
}

// Fills the boxes only and leaves shown_ alone, so a caller that wants a new baseline sets it
// afterwards, and takeOthersChanges() can show edits without losing them as edits.
void KJM0110::showValues(const CompanyConstants& c)
{
    stored_ = c.stored;
    showText(txtAddress, c.address);
    showText(txtKaisyaNM, c.company);
    showText(txtKaiNM, c.assoc);
    showText(txtDaihyo, c.daihyo);
    cnbOldTax->setValue(c.oldTax);
    cnbNewTax->setValue(c.newTax);
    if (c.kaiseibi.isValid())
        cdtKaiseibi->setValue(c.kaiseibi);
    else
        cdtKaiseibi->clear();
    for (size_t i = 0; i < 8; ++i)
        showText(ctxStamp[i], c.stamps[i]);
    imnRITU->setValue(c.ritu);
    chkDenpyo[1]->setChecked(c.denpyo == 2);
    chkDenpyo[0]->setChecked(c.denpyo != 2);
}

// The reverse of showValues(). The stored texts come along from stored_, but fields is left at its
// default.
CompanyConstants KJM0110::values() const
{
    CompanyConstants c;
    c.address = textOf(txtAddress);
    c.company = textOf(txtKaisyaNM);
    c.assoc = textOf(txtKaiNM);
    c.daihyo = textOf(txtDaihyo);
    c.oldTax = cnbOldTax->value();
    c.newTax = cnbNewTax->value();
    // A date box at number 0 is empty and gives an invalid date, which toWrite() turns into Null.
    c.kaiseibi = cdtKaiseibi->number() == 0 ? QDate() : cdtKaiseibi->value();
    c.denpyo = chkDenpyo[0]->isChecked() ? 1 : 2;
    for (size_t i = 0; i < 8; ++i)
        c.stamps[i] = textOf(ctxStamp[i]);
    c.ritu = imnRITU->value();
    c.stored = stored_;
    return c;
}

// Remembers the true text of the box, since the box itself no longer holds the tabs; textOf()
// needs it to tell an untouched box from an edited one.
void KJM0110::showText(widgets::ImText* box, const QString& text)
{
    // A tab shows as the one blank it prints as, not out to a tab stop.
    shownTexts_.insert(box, text);
    box->setText(QString(text).replace(u'\t', u' '));
}

QString KJM0110::textOf(const widgets::ImText* box) const
{
    const QString shown = shownTexts_.value(box);
    // A box that still reads as it was filled gives back the text with its tabs. If A, tab, B was
    // loaded, the box shows A, blank, B and this returns the tab; once the clerk edits it, the
    // box's own text counts, blank included.
    if (box->text() == QString(shown).replace(u'\t', u' '))
        return shown;
    return db::NzText(box->text());
}

// Requires both tax rates and the date of change; texts, stamps and the budget rate may stay
// empty. The cursor goes to the first one missing.
bool KJM0110::check()
{
    // The close box refuses a date that does not exist as 終了's key does.
    if (widgets::RefuseInvalidDates(this))
        return false;
    QWidget* missing = nullptr;
    // Zero stands for not entered, so a rate of 0 cannot be saved, while negative rates down to
    // the box's -99 pass this test.
    if (cnbOldTax->value() == 0)
        missing = cnbOldTax;
    else if (cnbNewTax->value() == 0)
        missing = cnbNewTax;
    else if (cdtKaiseibi->number() == 0)
        missing = cdtKaiseibi;
    if (!missing)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QString());
    missing->setFocus();
    return false;
}

// Returns whether the save went through, and keeps the same answer in saved_.
bool KJM0110::store()
{
    saved_ = true;
    if (!check()) {
        saved_ = false;
        return false;
    }
    // Read once, so that each further attempt after a conflict saves the same typed values.
    const CompanyConstants c = values();
    // What the save compares the file with: the load, or what the box showed
    // once the clerk chose to save over another computer's change.
    CompanyConstants base = shown_;
    // Declared outside the callbacks because they share it: the one that looks for others' changes
    // fills it, and the two that act on the clerk's choice read it. Changes are reported only once
    // it holds a row, so those two may dereference it.
    std::optional<CompanyConstants> now;
    // Say the new rate was loaded as 8, is typed as 9 and another computer has stored 10. The
    // attempt is refused and the clerk is asked. Saving over moves 10 into base.fields, so the
    // next attempt finds the row as expected and writes 9; base's own value stays 8, so the field
    // still counts as edited.
    saved_ = shell::SaveOverOthersChanges(
        [&] {
            return shell::TrySave([&] { storeConstants(c, base); },
                                  [&]() -> std::optional<shell::OthersChanges> {
                                      now = loadConstants();
                                      if (!now)
                                          return std::nullopt;
                                      return othersChanges(c, base, *now);
                                  });
        },
        [&](const shell::OthersChanges& met) {
            // Only the contested columns move to the row as stored now. The others keep what was
            // read at first, so a change the clerk has not been asked about is still noticed.
            QStringList columns;
            for (size_t i : met.contestedParts())
                columns << ConstantFields()[i].column;
            base.fields.takeFields(now->fields, columns);
        },
        [&](const shell::OthersChanges& met) { takeOthersChanges(met, c, *now); });
    // The screens opened from now on take the rate stored, as they take the one read at start.
    if (saved_)
        shell::RunWithErrorBox([] { shell::LoadRitu(); });
    // An error while reloading the rate is shown but does not change this result: the row is
    // already saved.
    return saved_;
}

namespace {

// A field as the screen shows it.
QString shownField(const CompanyConstants& c, int field)
{
    // Numbers appear without trailing zeros, 8.0 as 8, and the slip style as a word, so the clerk
    // can compare both sides of a conflict by eye.
    switch (field) {
    case 4:
    case 5:
    case kRituField: return QString::number(FieldValue(c, field).toDouble());
    case 6: return c.kaiseibi.isValid() ? c.kaiseibi.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    case kDenpyoField: return c.denpyo == 2 ? QStringLiteral("詳細") : QStringLiteral("通常");
    default: return QString(FieldValue(c, field).toString()).replace(u'\t', u' ');
    }
}

}  // namespace

// Compares three states for each field. An edit here is typed against shown_; a change elsewhere
// is the row now against base, which moves when the clerk saves over, so a change already answered
// is not reported again.
shell::OthersChanges KJM0110::othersChanges(const CompanyConstants& typed, const CompanyConstants& base,
                                            const CompanyConstants& now) const
{
    std::vector<shell::SharedPart> parts;
    const auto& fields = ConstantFields();
    // One part for each field, changed or not, so that a part's number is also its field's number;
    // store() and takeOthersChanges() rely on that.
    for (int i = 0; i < int(fields.size()); ++i)
        parts.push_back({.name = fields[size_t(i)].caption,
                         .here = FieldValue(typed, i) != FieldValue(shown_, i),
                         .there = !now.fields.sameField(base.fields, fields[size_t(i)].column),
                         .mine = shownField(typed, i),
                         .stored = shownField(now, i)});
    return {u"コンスタント"_qs, shell::Meeting::Changed, std::move(parts)};
}

void KJM0110::takeOthersChanges(const shell::OthersChanges& met, const CompanyConstants& typed,
                                const CompanyConstants& now)
{
    // The row as stored now, with this screen's changes that met no other
    // put back.
    showValues(now);
    // The baseline becomes the row as stored now, before any edit is put back. With an edited
    // address here and a new rate of 10 from elsewhere, shown_ holds the stored address and 10, so
    // the next save writes only the address.
    shown_ = values();
    shown_.fields = now.fields;
    // Starts from the stored row and takes back the typed value wherever the stored one is not to
    // be kept. Showing it sets stored_ to the texts just read, as merged carries them.
    CompanyConstants merged = shown_;
    QWidget* first = nullptr;  // the first field the box named
    for (int i = 0; i < int(ConstantFields().size()); ++i) {
        if (!met.takesStored(size_t(i)))
            CopyField(merged, typed, i);
        else if (met.contested(size_t(i)) && !first)
            first = fieldBox(i);
    }
    showValues(merged);
    if (first)
        first->setFocus();
}

// Finds the control for a field number so that the cursor can go there.
QWidget* KJM0110::fieldBox(int field) const
{
    // Listed in the order of fields 0 to 6; its size is tied to the index of the first stamp.
    const std::array<QWidget*, kFirstStampField> boxes{txtAddress, txtKaisyaNM, txtKaiNM,   txtDaihyo,
                                                       cnbOldTax,  cnbNewTax,   cdtKaiseibi};
    if (field < kFirstStampField)
        return boxes[size_t(field)];
    if (field == kRituField)
        return imnRITU;
    // Two buttons stand for this one field, so the one chosen at the moment takes the cursor.
    if (field == kDenpyoField)
        return chkDenpyo[0]->isChecked() ? chkDenpyo[0] : chkDenpyo[1];
    return ctxStamp[size_t(field - kFirstStampField)];
}

// Closes without check() or store(), so edits are dropped without a question.
void KJM0110::cancel() { unload(); }

bool KJM0110::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the frame around the address boxes puts the cursor in the first of them and goes
    // no further; other events pass on to the base class.
    if (watched == frmAnzen && event->type() == QEvent::MouseButtonPress) {
        txtAddress->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return FunctionKeyForm::eventFilter(watched, event);
}

}  // namespace masters

using masters::KJM0110;
TAKUCHO_REGISTER_SCREEN(KJM0110);
