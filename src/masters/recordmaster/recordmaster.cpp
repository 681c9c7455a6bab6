// The shared steps of the vendor, employee and customer masters.
#include "masters/recordmaster/recordmaster.h"

#include "masters/recordmaster/record_store.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/messages.h"
#include "shell/others_changes.h"
#include "shell/picker.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/stored_cells.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace masters {

// Each constructor ties the box type to its kind. The switches below static_cast box by kind
// without a check, so a kind that does not match the real box would be undefined behaviour. The
// number overload takes Integer or Amount.
RecordColumn::RecordColumn(const char* column, widgets::ImText* box)
    : column(QString::fromLatin1(column)), kind(Text), box(box)
{}

RecordColumn::RecordColumn(const char* column, widgets::ImNumber* box, Kind kind)
    : column(QString::fromLatin1(column)), kind(kind), box(box)
{}

RecordColumn::RecordColumn(const char* column, widgets::ImDate* box)
    : column(QString::fromLatin1(column)), kind(Date), box(box)
{}

RecordMaster::RecordMaster(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Entry, parent)
{
    // With Qt::CustomizeWindowHint the title bar shows what is named here, so leaving out the
    // minimise and maximise hints is what removes those buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // These keys get an empty caption and no action; the five others are given theirs below.
    for (int n : {2, 3, 6, 7, 8, 11, 12})
        setFunctionKey(n, QString(), {});
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    setLeavesScreen(1);
    // An open record is stored before any close; one that cannot be stored keeps the window.
    // A date box holding no date keeps it as 終了's key does: never stored as empty.
    setStoreStep([this] { return !recordOpen_ || (!widgets::RefuseInvalidDates(this) && save()); });
    setFunctionKey(4, QStringLiteral("   登録         ( &U )"), [this] { save(); });
    setFunctionKey(5, QStringLiteral("   削除         ( &D )"), [this] { remove(); });
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), [this] { search(); });
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    // 中止 stores nothing: no box refuses it, by its key or by a click.
    setLeavesScreen(10);
    setLeavesDatesUnchecked(10, [] { return true; });
    // The chain of boxes ends on 登録, where Enter stores the record.
    cmdF(4)->setAutoDefault(true);
}

RecordMaster::~RecordMaster() = default;

// Goes through the same NzText that loadRow uses for stored texts, so a typed text and a loaded
// one are normalised alike.
QString RecordMaster::storedText(const QString& boxText) { return db::NzText(QVariant(boxText)); }

// For example "ABC" in a 5-byte column is padded to "ABC  " and comes back as "ABC". A limit of 0
// or less means no limit, and the text is returned untouched. Half-width spaces at the end of the
// given text go as well, while full-width ones stay.
QString RecordMaster::fitToColumn(const QString& text, int bytes)
{
    if (bytes <= 0)
        return text;
    // FitBytes cuts on a character boundary and pads to the width; a box
    // keeps no padding, or there would be no room left to type.
    QString fitted = text::FitBytes(text, bytes);
    while (fitted.endsWith(u' '))
        fitted.chop(1);
    return fitted;
}

// --- the description ---

void RecordMaster::setRecordKey(const QString& table, const QString& keyColumn, widgets::ImNumber* keyBox,
                                const QString& messageId, const QString& messageParam)
{
    // The cast selects the QWidget overload; without it the call would resolve to this same
    // function and recurse without end. The typed pointer is set after the call because the shared
    // overload resets both typed pointers to null.
    setRecordKey(table, keyColumn, static_cast<QWidget*>(keyBox), messageId, messageParam);
    keyNumber_ = keyBox;
}

void RecordMaster::setRecordKey(const QString& table, const QString& keyColumn, widgets::ImText* keyBox,
                                const QString& messageId, const QString& messageParam)
{
    setRecordKey(table, keyColumn, static_cast<QWidget*>(keyBox), messageId, messageParam);
    keyText_ = keyBox;
    keyBox->setMaxLength(shell::TextLimit(table, keyColumn));
}

// Leaves both typed pointers null for the calling overload to fill in, so at most one of
// keyNumber_ and keyText_ is set. The other methods tell the kind of code by which of the two it
// is.
void RecordMaster::setRecordKey(const QString& table, const QString& keyColumn, QWidget* keyBox,
                                const QString& messageId, const QString& messageParam)
{
    table_ = table;
    keyColumn_ = keyColumn;
    keyNumber_ = nullptr;
    keyText_ = nullptr;
    keyBox_ = keyBox;
    keyMessage_ = messageId;
    keyParam_ = messageParam;
}

// Needs setRecordKey first, because the byte limits are looked up under table_. It may come before
// or after setRecordInputs, since both end by sorting the columns.
void RecordMaster::setColumns(const QList<RecordColumn>& columns)
{
    columns_ = columns;
    for (const RecordColumn& c : columns)
        if (c.kind == RecordColumn::Text)
            static_cast<widgets::ImText*>(c.box)->setMaxLength(shell::TextLimit(table_, c.column));
    orderColumns();
}

void RecordMaster::orderColumns()
{
    // The box of a refused save names the fields as the screen shows them.
    const auto at = [this](const RecordColumn& c) {
        // A column whose box is not among the record boxes ranks after all of them: with three
        // boxes the ranks are 0 to 2, and such a column gets 3. While recordBoxes_ is still empty
        // every column ranks 0, and the stable sort leaves them as given.
        const qsizetype i = recordBoxes_.indexOf(c.box);
        return i < 0 ? recordBoxes_.size() : i;
    };
    // The order is also an index: othersChanges builds its parts in this order, and save and
    // takeOthersChanges find a column by the position of its part. Sorting between those steps
    // would match parts to the wrong columns.
    std::stable_sort(columns_.begin(), columns_.end(),
                     [&](const RecordColumn& a, const RecordColumn& b) { return at(a) < at(b); });
}

void RecordMaster::setNameLabels(const QList<QLabel*>& labels)
{
    nameLabels_.clear();
    for (QLabel* l : labels)
        nameLabels_.append(l);
}

// Needs setRecordKey first, because keyBox_ decides which input is the code box. The code box is
// kept out of recordBoxes_, or code entry would disable the very box it waits for.
void RecordMaster::setRecordInputs(const QList<QWidget*>& inputs)
{
    QList<QWidget*> order = inputs;
    order.append(cmdF(4));
    setInputOrder(order);
    recordBoxes_.clear();
    for (QWidget* w : inputs) {
        if (w != keyBox_)
            recordBoxes_.append(w);
        attachBox(w);
    }
    setEnterCheck(keyBox_, [this] { return confirmKey(); });
    // Up (and Left) in the code box go nowhere.
    setPreviousInput(keyBox_, nullptr);
    orderColumns();
}

// Inputs that are not an ImBox are skipped, so focus on them changes neither the state nor the
// current search. Focus on the code box returns the screen to code entry, which closes the open
// record without storing it.
void RecordMaster::attachBox(QWidget* box)
{
    auto* im = qobject_cast<widgets::ImBox*>(box);
    if (!im)
        return;
    connect(im, &widgets::ImBox::gotFocus, this, [this, box] {
        lastFocusedBox_ = box;
        if (box == keyBox_)
            enterCodeEntry();
        else
            focusChanged(box);
    });
}

bool RecordMaster::eventFilter(QObject* watched, QEvent* event)
{
    // A box given the focus while the window was not active (on opening, or
    // by the picker) gets it when the window activates, and the boxes take
    // that for no focus change of the screen's: no typing mode for a number
    // box, no code entry. Give it the focus once more as the screen's own.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        auto* box = qobject_cast<widgets::ImBox*>(watched);
        // The box handled last is left alone: coming back from another window to the same box must
        // not run its focus step again, which for the code box would mean entering code entry a
        // second time.
        if (box && box->window() == this && box != lastFocusedBox_) {
            QPointer<widgets::ImBox> guard(box);
            // Queued so that the focus moves after the activation has been dealt with. By then the
            // box may be gone, have lost the focus or have been handled already, so all three are
            // checked again.
            QMetaObject::invokeMethod(
                this,
                [this, guard] {
                    if (guard && guard->hasFocus() && guard != lastFocusedBox_) {
                        guard->clearFocus();
                        guard->setFocus(Qt::OtherFocusReason);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return widgets::FunctionKeyForm::eventFilter(watched, event);
}

void RecordMaster::setSearch(QWidget* box, std::function<void()> search) { searches_.insert(box, std::move(search)); }

void RecordMaster::setPickers(std::initializer_list<Picker> pickers)
{
    // The lambda copies p, because the array behind the initializer list does not outlive the
    // call.
    for (const Picker& p : pickers)
        setSearch(p.box, [this, p] { offerPicker(p.box, p.label, p.fill, p.caption); });
}

// The entry in searches_ stays, so the next focus on the box finds its search again.
void RecordMaster::dropSearch()
{
    currentSearch_ = {};
    cmdF(9)->setEnabled(false);
}

// A box without an entry yields an empty function, which is what switches the key off.
void RecordMaster::focusChanged(QWidget* box)
{
    currentSearch_ = searches_.value(box);
    cmdF(9)->setEnabled(bool(currentSearch_));
}

// Code entry is started directly and not left to the focus signal, which may not come while the
// window is not yet active. The key, columns and inputs must be described before this runs.
void RecordMaster::finishLoad(int widthTwips, int heightTwips)
{
    setSizeTwips(widthTwips, heightTwips);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    resetKeyBox();
    enterCodeEntry();
    keyBox_->setFocus();
}

// --- the states ---

void RecordMaster::resetKeyBox()
{
    if (keyNumber_)
        keyNumber_->setValue(0);
    else if (keyText_)
        keyText_->clear();
}

// Closes the record and forgets its key, with no question and no save. confirmKey resets
// inCodeEntry_ when a record opens, so the first return here clears the screen and repeated calls
// do not. The search key is set last, after enableFunctionKeys has changed the keys as a group.
void RecordMaster::enterCodeEntry()
{
    enableFunctionKeys(false);
    // Clearing once is enough: a name a search dialog put beside the code
    // stays while the code box keeps (or gets back) the focus.
    if (!inCodeEntry_) {
        clearScreen();
        inCodeEntry_ = true;
    }
    setRecordBoxesEnabled(false);
    recordOpen_ = false;
    recordExists_ = false;
    key_ = QVariant();
    currentSearch_ = searches_.value(keyBox_);
    cmdF(9)->setEnabled(bool(currentSearch_));
}

// Walks both lists because a box may be in one and not the other: a column without an input
// position, or an input that no column stores. A box in both is just set twice to the same state.
void RecordMaster::setRecordBoxesEnabled(bool enabled)
{
    for (const RecordColumn& c : std::as_const(columns_))
        c.box->setEnabled(enabled);
    for (const auto& w : std::as_const(recordBoxes_))
        if (w)
            w->setEnabled(enabled);
    for (const auto& l : std::as_const(nameLabels_))
        if (l)
            l->setEnabled(enabled);
}

void RecordMaster::clearScreen()
{
    // Must be emptied with the boxes: valueOf and newRowValues read loaded_, and a leftover row
    // would carry the previous record's texts and kept columns into the next one.
    loaded_.clear();
    for (const RecordColumn& c : std::as_const(columns_)) {
        switch (c.kind) {
        case RecordColumn::Text: static_cast<widgets::ImText*>(c.box)->clear(); break;
        case RecordColumn::Integer:
        case RecordColumn::Amount: static_cast<widgets::ImNumber*>(c.box)->setValue(0); break;
        case RecordColumn::Date: static_cast<widgets::ImDate*>(c.box)->clear(); break;
        }
    }
    for (const auto& l : std::as_const(nameLabels_))
        if (l)
            l->clear();
    screenCleared();
}

// The Enter check of the code box: true lets the focus go on into the record. It turns the box
// into a key, loads the row, fills the boxes and then sets the state flags. A code not on file
// also gives true, with recordExists_ false, so that a new record can be typed.
bool RecordMaster::confirmKey()
{
    QVariant key;
    if (keyNumber_) {
        const double v = keyNumber_->value();
        if (const int decimals = keyNumber_->decimals(); decimals > 0) {
            // A code with decimals is compared as that number: 12.5 is 12.50.
            const double scale = std::pow(10.0, decimals);
            // Rounded to the box's decimals so that the key holds no more digits than the box
            // allows. With 2 decimals, 12.504 becomes 1250.4, rounds to 1250 and gives the key
            // 12.5. A value of 0 or less leaves the key invalid and is refused below.
            if (v > 0)
                key = double(std::llround(v * scale)) / scale;
        } else if (v > 0) {
            key = qint64(std::llround(v));
        }
    } else if (keyText_) {
        const QString t = storedText(keyText_->text());
        if (!t.isEmpty())
            key = t;
    }
    if (!key.isValid()) {
        shell::ShowMessage(keyMessage_, shell::MsgOk, keyParam_);
        recordOpen_ = false;
        return false;
    }

    LoadedRecord loaded;
    // The hooks run inside the same guarded work as the load, so a database error that leaves them
    // also abandons the opening. The screen is cleared before loading, because a new code has no
    // row to overwrite what the boxes held.
    const bool ok = databaseWork([&] {
        loaded = LoadRecord(table_, keyColumn_, key);
        setRecordBoxesEnabled(true);
        clearScreen();
        key_ = key;
        if (loaded.row)
            loadRow(*loaded.row);
        else
            recordStarted();
    });
    const bool found = ok && loaded.row.has_value();
    // The boxes may be half filled at this point, so they are emptied and disabled again.
    // recordOpen_ is not set, and the false result keeps the focus on the code box.
    if (!ok) {
        clearScreen();
        setRecordBoxesEnabled(false);
        return false;
    }
    key_ = key;
    stored_ = loaded.stored;
    // Taken after the hooks have run, so the defaults of a new row and names or values computed on
    // loading do not count as edits by the user.
    takeShownStates();
    inCodeEntry_ = false;
    recordOpen_ = true;
    recordExists_ = found;
    cmdF(4)->setEnabled(true);
    cmdF(5)->setEnabled(found);
    cmdF(10)->setEnabled(true);
    return true;
}

// A column absent from the row reads as Null, like an empty one. The recordLoaded hook comes last
// because it works from the filled boxes.
void RecordMaster::loadRow(const QVariantMap& row)
{
    loaded_ = row;
    for (const RecordColumn& c : std::as_const(columns_)) {
        const QVariant v = row.value(c.column);
        switch (c.kind) {
        case RecordColumn::Text: static_cast<widgets::ImText*>(c.box)->setText(db::NzText(v)); break;
        case RecordColumn::Integer:
        case RecordColumn::Amount: static_cast<widgets::ImNumber*>(c.box)->setValue(db::NzValue(v).toDouble()); break;
        case RecordColumn::Date: {
            auto* box = static_cast<widgets::ImDate*>(c.box);
            // The first ten characters are the ISO date even when a time follows:
            // "2024-03-05T00:00:00" gives 2024-03-05. Null gives an invalid date, which stands for
            // an empty box.
            const QDate d = v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
            box->setValue(d);
            break;
        }
        }
    }
    recordLoaded();
}

// Needs key_ and loaded_ to belong to the open record, since a text is compared with its loaded
// form. Integer rounds to the nearest whole number, halves away from zero, so 12.5 is written as
// 13; Amount goes out unrounded. An invalid date is written as Null.
QVariant RecordMaster::valueOf(const RecordColumn& c) const
{
    switch (c.kind) {
    case RecordColumn::Text: {
        // A text left as it was loaded goes back exactly as stored.
        const QString text = static_cast<widgets::ImText*>(c.box)->text();
        return shell::BoxTextToWrite(text, loaded_, c.column, storedText(text),
                                     {table_ + u'.' + c.column, keyColumn_ + u' ' + key_.toString()});
    }
    case RecordColumn::Integer: return qint64(std::llround(static_cast<widgets::ImNumber*>(c.box)->value()));
    case RecordColumn::Amount: return static_cast<widgets::ImNumber*>(c.box)->value();
    case RecordColumn::Date: {
        const QDate d = static_cast<widgets::ImDate*>(c.box)->value();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    return {};
}

RecordValues RecordMaster::rowValues() const
{
    RecordValues values{{keyColumn_, key_}};
    for (const RecordColumn& c : std::as_const(columns_))
        values.append({c.column, valueOf(c)});
    return values;
}

// Gives the raw contents, before the trimming and rounding of valueOf. The result is used for
// comparing and for putting back with setBoxState, not for storing.
QVariant RecordMaster::boxState(const RecordColumn& c)
{
    switch (c.kind) {
    case RecordColumn::Text: return static_cast<widgets::ImText*>(c.box)->text();
    case RecordColumn::Integer:
    case RecordColumn::Amount: return static_cast<widgets::ImNumber*>(c.box)->value();
    case RecordColumn::Date: return static_cast<widgets::ImDate*>(c.box)->value();
    }
    return {};
}

void RecordMaster::setBoxState(const RecordColumn& c, const QVariant& state)
{
    switch (c.kind) {
    case RecordColumn::Text: static_cast<widgets::ImText*>(c.box)->setText(state.toString()); break;
    case RecordColumn::Integer:
    case RecordColumn::Amount: static_cast<widgets::ImNumber*>(c.box)->setValue(state.toDouble()); break;
    case RecordColumn::Date: {
        auto* box = static_cast<widgets::ImDate*>(c.box);
        if (const QDate d = state.toDate(); d.isValid())
            box->setValue(d);
        else
            box->clear();
        break;
    }
    }
}

void RecordMaster::takeShownStates()
{
    shown_.clear();
    for (const RecordColumn& c : std::as_const(columns_))
        shown_.insert(c.column, boxState(c));
}

// Compares with what the box showed after the load and not with the stored value. A box may show a
// value differently from how it is stored, and that difference alone must not be written as a
// change.
shell::FieldChanges RecordMaster::changedFields() const
{
    shell::FieldChanges changes;
    for (const RecordColumn& c : std::as_const(columns_))
        if (boxState(c) != shown_.value(c.column))
            changes.push_back({c.column, captionOf(c), valueOf(c)});
    return changes;
}

QString RecordMaster::recordName() const
{
    const auto* box = qobject_cast<const widgets::ImBox*>(keyBox_);
    const QString caption = !recordCaption_.isEmpty() ? recordCaption_ : box ? box->caption() : keyColumn_;
    const QString what = shell::CaptionName(caption);
    // Fifteen significant digits without trailing zeros, so a key of 12.50 is named "12.5".
    const QString code = key_.typeId() == QMetaType::Double ? QString::number(key_.toDouble(), 'g', 15) : key_.toString();
    return QStringLiteral("%1 %2").arg(what, code);
}

// --- the steps ---

bool RecordMaster::save()
{
    if (!recordOpen_)
        return true;
    // What the save compares the file with: the load, or, once the clerk
    // chose to save over another computer's change, what the box showed.
    shell::StoredFields base = stored_;
    bool exists = recordExists_;
    LoadedRecord now;
    const bool stored = shell::SaveOverOthersChanges(
        [&] {
            const shell::FieldChanges changes = changedFields();
            // A record on file passes no full row, just its changed fields; a new one passes every
            // column.
            const RecordValues values = exists ? RecordValues() : newRowValues();
            // One unit: the old row goes only when the new one is written.
            return shell::TrySave(
                [&] { SaveRecord(table_, keyColumn_, key_, base, values, changes, recordName(), keptColumns_); },
                [&] {
                    now = LoadRecord(table_, keyColumn_, key_);
                    return std::optional(othersChanges(now, base));
                });
        },
        [&](const shell::OthersChanges& met) {
            // With the row gone there is nothing to change field by field, so exists is turned off
            // and the next try supplies the whole row.
            if (met.meeting() == shell::Meeting::Deleted) {
                // Registered again as the screen holds it.
                base = now.stored;
                exists = false;
                return;
            }
            QStringList columns;
            for (size_t i : met.contestedParts())
                columns << columns_[qsizetype(i)].column;
            // Just the contested fields move to the stored state. A field outside them keeps its
            // old base, so a further change to it can still be noticed.
            base.takeFields(now.stored, columns);
        },
        [&](const shell::OthersChanges& met) { takeOthersChanges(met, now); });
    if (!stored)
        return false;  // the record stays open with its edits
    cancel();
    return true;
}

void RecordMaster::remove()
{
    if (!recordOpen_ || !recordExists_)
        return;
    if (shell::ShowMessage(QStringLiteral("MSG0090"), shell::MsgYesNo, QString()) != shell::AnswerYes)
        return;
    // As in save, a local copy that an answer can move forward, so stored_ is unchanged if the
    // deletion is given up.
    shell::StoredFields base = stored_;
    LoadedRecord now;
    const bool gone = shell::DeleteOverOthersChanges(
        recordName(),
        [&] {
            shell::DeleteTry t;
            bool refused = false;
            if (!databaseWork([&] {
                    try {
                        // A count of 0 means the row had already been removed, which still counts
                        // as deleted. ChangedElsewhere is caught inside the work, so that it leads
                        // to the question about the other change and not to the error box.
                        t.alreadyGone = DeleteLoadedRecord(table_, keyColumn_, key_, base, recordName()) == 0;
                        t.deleted = true;
                    } catch (const shell::ChangedElsewhere&) {
                        refused = true;
                    }
                })
                || !refused)
                return t;
            // Reads the row again to show what it holds now. It may have vanished since the
            // refusal, in which case alreadyGone is set and there is nothing to compare.
            if (!databaseWork([&] { now = LoadRecord(table_, keyColumn_, key_); }))
                return shell::DeleteTry{};
            t.alreadyGone = !now.row.has_value();
            if (now.row)
                t.met = othersChanges(now, base);
            return t;
        },
        [&](const shell::OthersChanges&) { base = now.stored; });
    if (gone)
        cancel();
}

// For a code that was not on file loaded_ is empty, so the loop adds nothing and the row is the
// key and the columns with boxes.
RecordValues RecordMaster::newRowValues() const
{
    RecordValues values = rowValues();
    // A record deleted elsewhere and registered again keeps what its boxes
    // do not show as it was loaded.
    for (const QString& column : std::as_const(keptColumns_))
        if (const auto it = loaded_.constFind(column); it != loaded_.constEnd())
            values.append({column, db::asStored(*it)});
    return values;
}

QString RecordMaster::captionOf(const RecordColumn& c)
{
    const auto* box = qobject_cast<const widgets::ImBox*>(c.box);
    return box ? shell::CaptionName(box->shownCaption()) : c.column;
}

// An emptied number box gives an empty text here, although its value would read as 0.
QString RecordMaster::shownText(const RecordColumn& c)
{
    switch (c.kind) {
    case RecordColumn::Text: return static_cast<widgets::ImText*>(c.box)->text();
    case RecordColumn::Integer:
    case RecordColumn::Amount: {
        const auto* box = static_cast<widgets::ImNumber*>(c.box);
        return box->isEmpty() ? QString() : widgets::formatNumber(box->value(), box->displayFormat());
    }
    case RecordColumn::Date: return static_cast<widgets::ImDate*>(c.box)->text();
    }
    return {};
}

QString RecordMaster::shownText(const RecordColumn& c, const QVariant& stored)
{
    switch (c.kind) {
    case RecordColumn::Text: return db::NzText(stored);
    case RecordColumn::Integer:
    case RecordColumn::Amount:
        return widgets::formatNumber(db::NzValue(stored).toDouble(),
                                     static_cast<widgets::ImNumber*>(c.box)->displayFormat());
    case RecordColumn::Date: {
        if (stored.isNull())
            return {};
        const QDate d = QDate::fromString(stored.toString().left(10), Qt::ISODate);
        // The box's format is compared in its own spelling, while QDate wants MM for months.
        // 2024-03-05 gives "2024/03" in a month box and "2024/03/05" in another; a text that is no
        // date gives an empty string.
        const bool month = static_cast<widgets::ImDate*>(c.box)->format() == u"yyyy/mm"_qs;
        return d.toString(month ? u"yyyy/MM"_qs : u"yyyy/MM/dd"_qs);
    }
    }
    return {};
}

shell::OthersChanges RecordMaster::othersChanges(const LoadedRecord& now, const shell::StoredFields& base) const
{
    const shell::Meeting meeting = shell::MeetingOf(base, now.stored);
    // A value this screen computed from another goes with it.
    QHash<QString, int> groups;
    for (const RecordColumn& c : std::as_const(columns_))
        for (const QString& derived : computedFrom(c.column)) {
            // The size of the map serves as the next group number. If A gives B, both get 0; if C
            // then gives D, the map holds two entries and both get 2. Numbers may skip but do not
            // repeat, because each new group enlarges the map. If B in turn gives E, E joins group
            // 0.
            const int group = groups.value(c.column, int(groups.size()));
            groups.insert(c.column, group);
            groups.insert(derived, group);
        }
    std::vector<shell::SharedPart> parts;
    // One part for each column, in the order of columns_, because the answers refer to parts by
    // index. A column that belongs to no group gets -1.
    for (const RecordColumn& c : std::as_const(columns_))
        parts.push_back({.name = captionOf(c),
                         .here = boxState(c) != shown_.value(c.column),
                         .there = !now.stored.sameField(base, c.column),
                         .mine = shownText(c),
                         .stored = now.row ? shownText(c, now.row->value(c.column)) : QString(),
                         .group = groups.value(c.column, -1)});
    return {recordName(), meeting, std::move(parts)};
}

// Does nothing when the row is gone, since there is no stored record to show.
void RecordMaster::takeOthersChanges(const shell::OthersChanges& met, const LoadedRecord& now)
{
    if (!now.row)
        return;
    // The record as stored now, with this screen's changes that met no other
    // put back; a field changed on both (and what goes with it) shows the
    // stored value, the first of them taking the cursor.
    QHash<QString, QVariant> typed;
    for (const RecordColumn& c : std::as_const(columns_))
        typed.insert(c.column, boxState(c));
    loadRow(*now.row);
    // Must come between loading the row and putting the typed values back: the stored values
    // become the new baseline, so the edits put back still count as changes for the next save.
    takeShownStates();
    QWidget* first = nullptr;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        const RecordColumn& c = columns_[i];
        if (!met.takesStored(size_t(i)))
            setBoxState(c, typed.value(c.column));
        else if (met.parts()[size_t(i)].here && !first)
            first = c.box;
    }
    // Run a second time because loadRow called it before the typed values were back, so the name
    // labels could belong to the stored codes.
    recordLoaded();
    stored_ = now.stored;
    recordExists_ = true;
    cmdF(5)->setEnabled(true);
    if (first && met.meeting() == shell::Meeting::Changed)
        first->setFocus();
}

// Also the common ending of a successful save or delete. It stores nothing itself; edits still in
// the boxes are lost when code entry clears the screen.
void RecordMaster::cancel()
{
    resetKeyBox();
    // Code entry now, whether or not the window has the focus to give.
    enterCodeEntry();
    keyBox_->setFocus();
}

void RecordMaster::search()
{
    // Runs a copy, because the search may move the focus, and focusChanged would then replace
    // currentSearch_ while it is still executing.
    if (auto s = currentSearch_)
        s();
}

// --- controls ---

namespace {
constexpr int BoxHeight = 345;
}

widgets::ControlSpec RecordMaster::nameLabel(QLabel** label, const char* name, const widgets::Place& place)
{
    return {.member = label,
            .objectName = name,
            .twips = place,
            .mincho = 12,
            .back = widgets::VbColor::TotalsGrey,
            .wrap = place.height > BoxHeight};
}

// --- helpers ---

bool RecordMaster::databaseWork(const std::function<void()>& work) { return shell::RunWithErrorBox(work); }

// An empty result can mean no row or a database error; callers that must tell them apart pass
// failed.
std::optional<QString> RecordMaster::readName(const shell::MasterTable& master, const QVariant& key, bool* failed)
{
    std::optional<QString> name;
    const bool ok = databaseWork([&] { name = shell::MasterName(master, key); });
    if (failed)
        *failed = !ok;
    return name;
}

bool RecordMaster::checkCode(QLabel* label, const shell::MasterTable& master, const QVariant& key,
                             const std::optional<QString>& missingParam)
{
    bool failed = false;
    const std::optional<QString> name = readName(master, key, &failed);
    if (name) {
        label->setText(*name);
        return true;
    }
    label->clear();
    if (failed)
        return false;
    // The test is whether a parameter was given, not whether it has text: without one an unknown
    // code is accepted with an empty label, while an empty string still brings the message and
    // refuses.
    if (!missingParam)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, *missingParam);
    return false;
}

// An address already typed is kept. On a database error the box stays empty.
void RecordMaster::fillAddress(const QString& zip, widgets::ImText* address)
{
    if (!address->text().isEmpty())
        return;
    QString found;
    if (databaseWork([&] { found = shell::LookupAddressByZip(zip); }))
        address->setText(fitToColumn(found, address->maxLength()));
}

void RecordMaster::copyName(const QString& fullName, widgets::ImText* shortName)
{
    if (shortName->text().isEmpty())
        shortName->setText(fitToColumn(fullName, shortName->maxLength()));
}

// If the list cannot be read, the error box has been shown and no picker opens. Number boxes need
// their own target; the cast for the others relies on every other code box being a QLineEdit.
void RecordMaster::offerPicker(widgets::ImBox* codeBox, QLabel* label, const std::function<shell::CodeList()>& fill,
                               const QString& caption)
{
    shell::CodeList rows;
    if (!databaseWork([&] { rows = fill(); }))
        return;
    shell::PickerTarget* target = nullptr;
    if (auto* number = qobject_cast<widgets::ImNumber*>(codeBox))
        target = shell::PickerTarget::forControl(number, label);
    else
        target = shell::PickerTarget::forControl(static_cast<QLineEdit*>(codeBox), label);
    shell::ShowPicker(target, rows, caption);
}

shell::PickerTarget* RecordMaster::keyPickerTarget(widgets::ImText* nameBox)
{
    // The callback may run after the name box has been destroyed, so it is held by a guarded
    // pointer and tested before writing.
    QPointer<widgets::ImText> name(nameBox);
    auto setCode = [this](const QString& code) {
        if (keyNumber_) {
            if (code.trimmed().isEmpty())
                keyNumber_->clear();
            else
                keyNumber_->setValue(code.toDouble());
        } else if (keyText_) {
            keyText_->setText(code);
        }
        // The code box is about to get the focus: code entry, cleared now so
        // the picked name written next is not cleared after it.
        enterCodeEntry();
    };
    auto setName = [name](const QString& text) {
        if (name)
            name->setText(text);
    };
    return shell::PickerTarget::forControl(keyBox_, setCode, nameBox, setName);
}

}  // namespace masters
