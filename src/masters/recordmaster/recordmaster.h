// The record master: a screen that keeps one row of a master at a time,
// keyed by its code. The code box opens the row with Enter (or starts a new
// one under a code not on file); 登録 rewrites it, 削除 removes it after
// "MSG0090", 中止 drops the edits, 終了 and the close box store an open record
// first, and 検索 opens the list of the box that has the focus.
//
// A screen is its boxes, its column table and its lookups:
//
//     setRecordKey("GYOS_MST", "GYOSCD", cnbGyosCD, "MSG0060");   // a number box: 1 and up
//     setColumns({{"GYOSKANA", txtGyosKana}, {"GYOSNM", txtGyosNM}, ...});
//     setNameLabels({lblMituCDN, ...});
//     setRecordInputs({cnbGyosCD, txtGyosName, ..., cnbUkeNO});
//     setSearch(cnbZaimCD, [this] { offerPicker(cnbZaimCD, lblZaimCDN, shell::FillZaimList, "財務科目検索"); });
//
// 登録 writes, in one transaction, the row as stored now with only the
// fields the user changed since the load replaced (a new code: the screen's
// row); a failed write leaves the stored row as it was, and nothing is
// written without a change. A field another computer changed since the load
// and this screen changed too refuses the save, a record deleted there or a
// new code stored there too, and the box of shell/others_changes.h asks
// what to do; 削除 of a record changed there is refused and offered again
// on the record as stored now. Every database error of the screen shows the
// "エラー" box and leaves the screen where it was.
#pragma once

#include "masters/recordmaster/record_store.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/function_keys.h"
#include "shell/master_tables.h"
#include "shell/others_changes.h"
#include "shell/pickerlists.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace widgets {
class ImBox;
class ImDate;
class ImFrame3D;
class ImNumber;
class ImText;
}  // namespace widgets

namespace shell {
class PickerTarget;
}

namespace masters {

// A column of the row and the box that edits it. Texts are stored trimmed
// (NzText), numbers as the box's Value (an emptied box gives 0), dates as the
// date or Null.
struct RecordColumn {
    enum Kind { Text, Integer, Amount, Date };

    RecordColumn(const char* column, widgets::ImText* box);
    RecordColumn(const char* column, widgets::ImNumber* box, Kind kind = Integer);
    RecordColumn(const char* column, widgets::ImDate* box);

    QString column;
    Kind kind;
    QWidget* box;
};

class RecordMaster : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    ~RecordMaster() override;

    bool recordOpen() const { return recordOpen_; }
    bool recordExists() const { return recordExists_; }

    // The steps as the keys and buttons run them.
    bool save();    // 登録: true when stored (or nothing was open)
    void remove();  // 削除
    void cancel();  // 中止
    void search();  // 検索

    // The texts of a row as the boxes would store them, for callers that
    // prepare a row without a window.
    static QString storedText(const QString& boxText);
    // A text made to fit a column of n bytes: cut on a character boundary.
    static QString fitToColumn(const QString& text, int bytes);

    // --- the screen's controls: a table of widgets::AddControls, in twips
    // (a file-level function of the screen that returns it); boxes 345
    // high, a text box taking its column's byte limit from setRecordKey or
    // setColumns, the code box over the frame it sits on ---
    // The line of a looked-up name beside its code: bordered, grey,
    // "ＭＳ 明朝" 12 pt, wrapped where it is taller than a box.
    static widgets::ControlSpec nameLabel(QLabel** label, const char* name, const widgets::Place& place);

protected:
    explicit RecordMaster(QWidget* parent = nullptr);

    // --- the screen's description ---
    // The table and its key, and the message for a code that is no key: a
    // number box takes 1 and up (a box with decimals any value above 0, kept
    // to its decimals), a text box any code not empty once trimmed.
    void setRecordKey(const QString& table, const QString& keyColumn, widgets::ImNumber* keyBox,
                      const QString& messageId, const QString& messageParam = QString());
    void setRecordKey(const QString& table, const QString& keyColumn, widgets::ImText* keyBox, const QString& messageId,
                      const QString& messageParam = QString());
    // The columns after the key, each with its box (kept in the order of
    // the boxes of setRecordInputs). A text box takes its column's byte
    // limit from the schema.
    void setColumns(const QList<RecordColumn>& columns);
    // What a refusal calls the code, when the code box has no caption of its
    // own (the caption of the frame it sits in, "  業者№.").
    void setRecordName(const QString& caption) { recordCaption_ = caption; }
    // Columns no box shows: 登録 carries them over from the replaced row.
    void setKeptColumns(const QStringList& columns) { keptColumns_ = columns; }
    // Labels that show the name of a code: emptied with the screen.
    void setNameLabels(const QList<QLabel*>& labels);
    // The code box first, then every record box in the order Enter walks
    // them; the 登録 button follows the last.
    void setRecordInputs(const QList<QWidget*>& inputs);
    // 検索 while the box has the focus; a box without one turns 検索 off.
    void setSearch(QWidget* box, std::function<void()> search);
    // 検索 in each code box: the picker with its master's list, for the box
    // and its name label.
    struct Picker {
        widgets::ImBox* box;
        QLabel* label;
        std::function<shell::CodeList()> fill;
        QString caption;
    };
    void setPickers(std::initializer_list<Picker> pickers);
    // 検索 off until the box is entered again (a key was pressed in it).
    void dropSearch();
    // Makes the window as the record masters are: size, no minimise or
    // maximise, centred, the data folder taken, the code box ready.
    void finishLoad(int widthTwips, int heightTwips);

    // Hooks: after a row was loaded into the boxes (the name labels), and
    // after the screen was cleared.
    virtual void recordLoaded() {}
    // After a code not on file was accepted: the new row's defaults.
    virtual void recordStarted() {}
    // The columns whose boxes hold what this screen computed from the
    // column's box (a tax from its amount): where another computer's change
    // meets one of them, they go together in every answer.
    virtual QStringList computedFrom(const QString& column) const
    {
        Q_UNUSED(column);
        return {};
    }
    virtual void screenCleared() {}
    // Empties the code box (中止): a number box shows 0, a text box nothing.
    virtual void resetKeyBox();

    // --- helpers of the screens' lookups ---
    // The name of a code in a master, or none when no row has it.
    // Database errors show the "エラー" box and give none with *failed set.
    std::optional<QString> readName(const shell::MasterTable& master, const QVariant& key, bool* failed = nullptr);
    // The Enter check of a code box with a name label: the label shows the
    // trimmed name; with no row it is emptied and, when a message parameter
    // is given, "MSG0060" names it and the focus stays (false).
    bool checkCode(QLabel* label, const shell::MasterTable& master, const QVariant& key,
                   const std::optional<QString>& missingParam);
    // Fills an empty address box from the postal code, cut to its column.
    void fillAddress(const QString& zip, widgets::ImText* address);
    // Fills an empty short-name box from the full name, cut to its column.
    static void copyName(const QString& fullName, widgets::ImText* shortName);
    // The picker with a master's list for a code box and its name label.
    void offerPicker(widgets::ImBox* codeBox, QLabel* label, const std::function<shell::CodeList()>& fill,
                     const QString& caption);
    // The picker hand-off for the code box and the box that shows the name
    // a search dialog picks: the name survives the code box's return to
    // code entry.
    shell::PickerTarget* keyPickerTarget(widgets::ImText* nameBox);
    // Runs database work; an error shows the "エラー" box and gives false.
    static bool databaseWork(const std::function<void()>& work);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachBox(QWidget* box);
    void enterCodeEntry();
    bool confirmKey();
    void clearScreen();
    // What both key kinds share; the overloads add the typed box.
    void setRecordKey(const QString& table, const QString& keyColumn, QWidget* keyBox, const QString& messageId,
                      const QString& messageParam);
    void loadRow(const QVariantMap& row);
    RecordValues rowValues() const;
    QVariant valueOf(const RecordColumn& column) const;
    // What a box shows, to tell a change from the load.
    static QVariant boxState(const RecordColumn& column);
    static void setBoxState(const RecordColumn& column, const QVariant& state);
    void takeShownStates();
    // The fields whose boxes differ from what they showed at the load.
    shell::FieldChanges changedFields() const;
    // The record as a refusal names it ("業者№ 5").
    QString recordName() const;
    // The row of a record registered anew: the boxes' values, and the
    // columns no box shows as loaded (a record deleted elsewhere).
    RecordValues newRowValues() const;
    static QString captionOf(const RecordColumn& column);
    // What the box shows, and what it would show of a stored value.
    static QString shownText(const RecordColumn& column);
    static QString shownText(const RecordColumn& column, const QVariant& stored);
    // A save or delete refused by another computer's change: each field as
    // the screen and the file hold it now, against `base` (shell/others_changes.h).
    shell::OthersChanges othersChanges(const LoadedRecord& now, const shell::StoredFields& base) const;
    // ほかの変更を読み込む: the record as stored now, with this screen's
    // changes that met no other put back.
    void takeOthersChanges(const shell::OthersChanges& met, const LoadedRecord& now);
    void setRecordBoxesEnabled(bool enabled);
    void focusChanged(QWidget* box);
    void orderColumns();

    QString table_;
    QString keyColumn_;
    QPointer<widgets::ImNumber> keyNumber_;
    QPointer<widgets::ImText> keyText_;
    QWidget* keyBox_ = nullptr;
    QString keyMessage_;
    QString keyParam_;
    QString recordCaption_;
    QList<RecordColumn> columns_;
    QStringList keptColumns_;
    QList<QPointer<QLabel>> nameLabels_;
    QList<QPointer<QWidget>> recordBoxes_;
    QHash<QWidget*, std::function<void()>> searches_;
    std::function<void()> currentSearch_;
    QPointer<QWidget> lastFocusedBox_;

    QVariant key_;
    QVariantMap loaded_;  // the record as read: a text left as it was goes back so
    shell::StoredFields stored_;      // its stored fields at the load
    QHash<QString, QVariant> shown_;  // each box as the load left it, by column
    bool recordOpen_ = false;
    bool recordExists_ = false;
    bool inCodeEntry_ = false;
};

}  // namespace masters
