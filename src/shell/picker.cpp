// The code picker window and its targets.
#include "shell/picker.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace shell {

namespace {

// The window's measures below are written in twips; they go through here before Qt sees them.
int px(int twips) { return widgets::twipsToPixels(twips); }

const QColor CurrentRowColour(0xBB, 0xFF, 0xBB);

// Half-width blanks only: an ideographic space belongs to the name.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

void focusWidget(QWidget* w) { FocusControl(w); }

// Writes the choice into a code box and the display beside it. The base gets false and zeros
// because there is no grid cell to name.
class ControlTarget : public PickerTarget {
public:
    ControlTarget(QWidget* codeBox, TextSetter setCode, QObject* nameDisplay, TextSetter setName)
        : PickerTarget(codeBox, false, 0, 0, 0), codeBox_(codeBox), nameDisplay_(nameDisplay),
          setCode_(std::move(setCode)), setName_(std::move(setName))
    {}
    // The setters may hold plain pointers to these widgets, so write is only allowed while both
    // still exist; decide asks here first.
    bool isAlive() const override { return codeBox_ && nameDisplay_; }
    void write(const QString& code, const QString& name) override
    {
        // The name goes last: if moving the focus runs a handler that changes the name display,
        // the picked name still ends up there.
        setCode_(code);
        focusWidget(codeBox_);
        setName_(name);
    }
    void refocus() override { focusWidget(codeBox_); }

private:
    QPointer<QWidget> codeBox_;
    QPointer<QObject> nameDisplay_;
    TextSetter setCode_, setName_;
};

// Writes the choice into two cells of one row. The row and columns are fixed when the target is
// made, so they must still mean the same record when the user decides.
class GridTarget : public PickerTarget {
public:
    GridTarget(QWidget* grid, int row, int codeCol, int nameCol, CellSetter setCell, CellSelector selectCell)
        : PickerTarget(grid, true, row, codeCol, nameCol), grid_(grid), setCell_(std::move(setCell)),
          selectCell_(std::move(selectCell))
    {}
    bool isAlive() const override { return !grid_.isNull(); }
    void write(const QString& code, const QString& name) override
    {
        // Same order as for a control: code, focus, name. Calling refocus between the two also
        // makes the code cell current before the name is set.
        setCell_(row(), codeCol(), code);
        refocus();
        setCell_(row(), nameCol(), name);
    }
    void refocus() override
    {
        focusWidget(grid_);
        selectCell_(row(), codeCol());
    }

private:
    QPointer<QWidget> grid_;
    CellSetter setCell_;
    CellSelector selectCell_;
};

// The single place that knows the open picker. It is returned by reference so that load can fill
// it and closeEvent can empty it; the QPointer turns null by itself if the window is destroyed
// another way.
QPointer<SRC0000>& openOne()
{
    static QPointer<SRC0000> picker;
    return picker;
}

}  // namespace

// The owner becomes the QObject parent, so a target is destroyed with its code box or grid even if
// the picker is still open.
PickerTarget::PickerTarget(QObject* owner, bool isGrid, int row, int codeCol, int nameCol)
    : QObject(owner), isGrid_(isGrid), row_(row), codeCol_(codeCol), nameCol_(nameCol)
{}

PickerTarget* PickerTarget::forControl(QWidget* codeBox, TextSetter setCode, QObject* nameDisplay, TextSetter setName)
{
    return new ControlTarget(codeBox, std::move(setCode), nameDisplay, std::move(setName));
}

// The lambda keeps a plain pointer, as do the other setters here. Pass the same widget to
// forControl as code box or name display, or isAlive can't tell that it has gone.
PickerTarget::TextSetter PickerTarget::setterFor(QLineEdit* box)
{
    return [box](const QString& t) { box->setText(t); };
}

PickerTarget::TextSetter PickerTarget::setterFor(widgets::ImNumber* box)
{
    // The number the code stands for; an empty code empties the box.
    return [box](const QString& t) {
        // Blanks alone count as an empty code; "0012" sets 12.
        if (t.trimmed().isEmpty())
            box->clear();
        else
            box->setValue(t.toDouble());
    };
}

PickerTarget::TextSetter PickerTarget::setterFor(QLabel* label)
{
    return [label](const QString& t) { label->setText(t); };
}

PickerTarget::TextSetter PickerTarget::setterFor(widgets::ImFrame3D* frame)
{
    return [frame](const QString& t) { frame->setCaption(t); };
}

PickerTarget* PickerTarget::forGrid(QWidget* grid, int row, int codeCol, int nameCol, CellSetter setCell,
                                    CellSelector selectCell)
{
    return new GridTarget(grid, row, codeCol, nameCol, std::move(setCell), std::move(selectCell));
}

// The model is asked for at each call instead of being captured, so a grid that changes its model
// in the meantime is written through the new one, and a grid without a model is left alone.
PickerTarget* PickerTarget::forGrid(QAbstractItemView* grid, int row, int codeCol, int nameCol)
{
    return forGrid(
        grid, row, codeCol, nameCol,
        [grid](int r, int c, const QString& t) {
            if (auto* m = grid->model())
                m->setData(m->index(r, c), t, Qt::EditRole);
        },
        [grid](int r, int c) {
            if (auto* m = grid->model())
                grid->setCurrentIndex(m->index(r, c));
        });
}

// pfgCodeList's rows: read-only, the current row marked light green.
class SRC0000::Model : public QAbstractTableModel {
public:
    // After reset this holds at least one row, which setList and decide rely on.
    CodeList rows;
    int markedRow = -1;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the list as well, since the model index alone doesn't prove
        // that the row still exists.
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const CodeListRow& r = rows[index.row()];
        switch (role) {
        case Qt::DisplayRole: return index.column() == 0 ? r.code : r.name;
        case Qt::TextAlignmentRole:
            return int((index.column() == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (index.row() == markedRow)
                return CurrentRowColour;
            return {};
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("コ ー ド  ") : QStringLiteral("  　　　  　　　 名　　　　  称");
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // Cuts the list to PickerMaxRows and gives an empty one a single blank row, so there is a row
    // to stand on; decide recognises that row and writes nothing. The mark is cleared because the
    // old row number says nothing about the new list.
    void reset(const CodeList& list)
    {
        beginResetModel();
        rows = list.mid(0, PickerMaxRows);
        if (rows.isEmpty())
            rows.append(CodeListRow{});
        markedRow = -1;
        endResetModel();
    }
    void mark(int row)
    {
        // markedRow changes before the signals go out, so data already answers with the new row
        // when the view repaints. Both the old and the new row are announced; without the first,
        // the old one could stay green.
        int old = markedRow;
        markedRow = row;
        if (old >= 0 && old < rows.size())
            emit dataChanged(index(old, 0), index(old, 1), {Qt::BackgroundRole});
        if (row >= 0 && row < rows.size())
            emit dataChanged(index(row, 0), index(row, 1), {Qt::BackgroundRole});
    }
};

SRC0000::SRC0000()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint),
      model_(new Model), list_(new QTableView(this)),
      cmdEnd_(new widgets::CaptionButton(QStringLiteral("  決    定      (Enter)"), this)),
      cmdCancel_(new widgets::CaptionButton(QStringLiteral("  中    止       (ESC)"), this))
{
    // Closing frees the window, so each picker serves one showing and load makes another
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SRC0000"));
    setWindowTitle(QStringLiteral("名称一覧表"));
    resize(px(6630), px(5370));

    model_->setParent(this);
    model_->reset({});
    list_->setObjectName(QStringLiteral("pfgCodeList"));
    list_->setModel(model_);
    list_->setGeometry(px(105), px(105), px(6330), px(4515));
    widgets::installFontSubstitutions();
    list_->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12));
    list_->horizontalHeader()->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 9.75));
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionsClickable(false);
    list_->setColumnWidth(0, 100);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTabKeyNavigation(false);
    list_->setWordWrap(false);
    // Keys go to the child that has the focus, not to the window, so the list and both buttons are
    // filtered to give Enter, Esc and F12 one meaning everywhere.
    list_->installEventFilter(this);

    const QFont buttonFont = widgets::screenFont(QStringLiteral("ＭＳ Ｐ明朝"), 11.25);
    cmdEnd_->setObjectName(QStringLiteral("cmdEnd"));
    cmdEnd_->setGeometry(px(3900), px(4800), px(1215), px(495));
    cmdEnd_->setFont(buttonFont);
    cmdEnd_->installEventFilter(this);
    cmdCancel_->setObjectName(QStringLiteral("CmdCancel"));
    cmdCancel_->setGeometry(px(5120), px(4800), px(1215), px(495));
    cmdCancel_->setFont(buttonFont);
    cmdCancel_->installEventFilter(this);
    setTabOrder(list_, cmdEnd_);
    setTabOrder(cmdEnd_, cmdCancel_);

    connect(cmdEnd_, &QPushButton::clicked, this, &SRC0000::decide);
    connect(cmdCancel_, &QPushButton::clicked, this, &SRC0000::cancel);
    connect(list_, &QTableView::doubleClicked, this, &SRC0000::decide);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { model_->mark(current.isValid() ? current.row() : -1); });

    widgets::CenterForm(this);
}

// Frees the target now instead of leaving it until its owner goes. Deleting a QObject takes it off
// its parent, so the owner won't delete it again.
SRC0000::~SRC0000()
{
    if (target_)
        delete target_.data();
}

// Gives the open window if there is one, so a second request reuses it, otherwise a new hidden
// one.
SRC0000* SRC0000::load()
{
    QPointer<SRC0000>& open = openOne();
    if (!open)
        open = new SRC0000;
    return open;
}

// Null when no picker is open; unlike load it creates nothing.
SRC0000* SRC0000::openPicker() { return openOne(); }

// Takes over the target. One still waiting from an earlier request is deleted without an answer;
// setting the same one again keeps it.
void SRC0000::setTarget(PickerTarget* target)
{
    if (target_ && target_ != target)
        delete target_.data();
    target_ = target;
}

void SRC0000::setList(const CodeList& rows)
{
    model_->reset(rows);
    // Making the first cell current also marks its row, through the currentChanged connection;
    // reset has just left no row marked.
    list_->setCurrentIndex(model_->index(0, 0));
    list_->scrollToTop();
    fitNames();
}

void SRC0000::fitNames()
{
    // The name column shows the longest name whole: the list, and the window
    // with its buttons, widen past their design for it, up to the screen.
    const QFontMetrics metrics = list_->fontMetrics();
    int widest = 0;
    for (const CodeListRow& r : std::as_const(model_->rows))
        widest = std::max(widest, metrics.horizontalAdvance(r.name));
    // The width the name column doesn't get: the code column, the frame, the scroll bar whether
    // shown or not, the cell margins and 8 pixels to spare.
    const int around = list_->columnWidth(0) + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width()
                       + 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 8;
    // At 15 twips to the pixel the design width is 422. A 400 pixel name with 140 around it needs
    // 540, so extra is 118, the window grows from 442 to 560 and the buttons move 118 to the
    // right.
    int listWidth = std::max(px(6330), widest + around);
    if (const QScreen* screen = this->screen())
        listWidth = std::min(listWidth, screen->availableGeometry().width() - px(300));
    // On a very narrow screen the limit can fall below the design width; the design width then
    // wins, so extra is never negative.
    listWidth = std::max(listWidth, px(6330));
    const int extra = listWidth - px(6330);
    // Sizes and positions are counted from the design, not from the present ones, so repeated
    // lists don't add up and a list of short names brings the window back.
    list_->resize(listWidth, list_->height());
    cmdEnd_->move(px(3900) + extra, cmdEnd_->y());
    cmdCancel_->move(px(5120) + extra, cmdCancel_->y());
    if (width() != px(6630) + extra) {
        resize(px(6630) + extra, height());
        // A window already on the screen stays where the user has it.
        if (!isVisible())
            widgets::CenterForm(this);
    }
}

// The rows as shown, not as handed in: an empty list comes back as one blank row, a long one cut.
CodeList SRC0000::list() const { return model_->rows; }

int SRC0000::currentRow() const
{
    const QModelIndex current = list_->currentIndex();
    // Without a current cell the first row counts, so decide has a row to read.
    return current.isValid() ? current.row() : 0;
}

void SRC0000::showList(const QString& title)
{
    setWindowTitle(title);
    show();
    raise();
    activateWindow();
    list_->setFocus(Qt::OtherFocusReason);
    // Lets the window appear before the caller goes on. Waiting input is handled here too, so
    // decide or cancel can already run inside this call.
    QCoreApplication::processEvents();
}

void SRC0000::decide()
{
    const int row = currentRow();
    const CodeListRow picked = row < model_->rows.size() ? model_->rows[row] : CodeListRow{};
    // The screen that asked may have closed meanwhile; then nothing is written and the window just
    // closes.
    if (target_ && target_->isAlive()) {
        // The empty row of an empty list is no choice: the caller keeps what it had.
        if (picked.code.isEmpty() && trimBlanks(picked.name).isEmpty())
            target_->refocus();
        else
            target_->write(picked.code, trimBlanks(picked.name));
    }
    unload();
}

void SRC0000::cancel()
{
    if (target_ && target_->isAlive())
        target_->refocus();
    unload();
}

// hide takes the window off the screen at once; close then runs closeEvent and has the window
// deleted later. Closing by the title bar goes straight to closeEvent, so nothing is written and
// the target isn't refocused.
void SRC0000::unload()
{
    hide();
    close();
}

// Only the registered window clears the entry, so a window closing late can't unregister its
// successor.
void SRC0000::closeEvent(QCloseEvent* event)
{
    // A request arriving before the deferred delete must get a fresh window.
    if (openOne() == this)
        openOne() = nullptr;
    QWidget::closeEvent(event);
}

// Qt offers a key first as ShortcutOverride, then as KeyPress. Accepting the first keeps a
// shortcut from taking the key; the action waits for the second, so it runs once per press.
bool SRC0000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    // Returning true keeps the key from the watched widget. A null action swallows the key and
    // does nothing else.
    auto consume = [&](void (SRC0000::*action)()) {
        if (press && action)
            (this->*action)();
        event->accept();
        return true;
    };
    switch (key->key()) {
    case Qt::Key_F12: return consume(&SRC0000::decide);
    case Qt::Key_Escape: return consume(&SRC0000::cancel);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter means the button only on the cancel button; on the list and the other button it
        // decides.
        if (watched == cmdCancel_)
            return consume(&SRC0000::cancel);
        return consume(&SRC0000::decide);
    default: break;
    }
    if (watched != list_ || !press)
        return QWidget::eventFilter(watched, event);
    // The list cannot be edited from the keyboard: its own row insertion and
    // deletion and its type-to-search are kept out; navigation stays.
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)
        return consume(nullptr);
    // Arrows and paging keys carry no text and Tab's is not printable, so they pass on to the
    // list.
    if (!key->text().isEmpty() && key->text().at(0).isPrint())
        return consume(nullptr);
    return false;
}

// Catches F12 when the window itself gets the key, as when none of the filtered children has the
// focus.
void SRC0000::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12) {
        decide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FocusControl(QWidget* control)
{
    if (!control)
        return;
    // The window comes first: focus set in an inactive window only takes effect once that window
    // is active.
    control->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}

// Hands the target over to the picker, which deletes it. The list is set before the window is
// shown, so a new window gets its final width and is centred while still hidden.
SRC0000* ShowPicker(PickerTarget* target, const CodeList& rows, const QString& title)
{
    SRC0000* picker = SRC0000::load();
    picker->setTarget(target);
    picker->setList(rows);
    picker->showList(title);
    return picker;
}

}  // namespace shell
