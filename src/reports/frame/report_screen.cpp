// The report screen frame: the window built from its description, its keys, the
// run and the reset after it.
#include "reports/frame/report_screen.h"

#include "platform/db/db.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/dberror.h"
#include "shell/messages.h"
#include "shell/period.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/today.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace reports {

namespace {

QString str(const char16_t* s) { return QString::fromUtf16(s); }

QDate today() { return shell::Today(); }

// Builds the date from the digits and puts the day at 1, so months compare equal whatever day the
// box holds: 20240315 gives 2024 / 3 / 1. The 0 of an empty box gives a null QDate.
QDate monthOfNumber(int yyyymmdd) { return yyyymmdd == 0 ? QDate() : QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, 1); }

QFont mincho() { return widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25); }

}  // namespace

// Returned by value, so a report may change its copy before it goes to document() or write()
// without touching the next document of the run.
shell::ReportDescription ReportRun::describe(const QString& caption) const
{
    shell::ReportDescription report;
    report.previewCaption = caption;
    report.paper = screen_.spec().paper;
    report.tableBorder = print::BorderBelow;
    report.previewPaperCode = screen_.spec().flags.previewPaperCode;
    return report;
}

// The series counts over the whole run, so the count is compared with the one taken before: with 2
// drawn earlier and still 2 afterwards the answer is false, although the series itself is not
// empty.
bool ReportRun::document(const shell::ReportDescription& report, const shell::ReportBody& body)
{
    const int before = series_.drawn();
    series_.document(report, body);
    return series_.drawn() > before;
}

bool ReportRun::write(const shell::ReportDescription& report, const shell::ReportSeries::DocumentWriter& writer)
{
    const int before = series_.drawn();
    series_.write(report, writer);
    return series_.drawn() > before;
}

// The callback's own bool becomes the result of the body. The lambda holds `write` by reference,
// so it is good only while this call lasts.
bool ReportRun::draw(const QString& caption, const std::function<bool(print::PageDocument&)>& write)
{
    return document(describe(caption), [&](shell::ReportPages& pages) { return write(pages.document()); });
}

// The order matters. The buttons come first because the grid is handed search_, the options before
// the grid because they fill selection_, and everything that goes into selectionArea_ before
// followSelectionBox() walks it. setTabOrder() and load() come last, since they look up and fill
// the finished widgets.
ReportScreen::ReportScreen(const ReportScreenSpec& spec, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), spec_(spec)
{
    buildButtons();
    buildBoxes();
    buildChecks();
    buildOptions();
    buildCsv();
    for (const Label& l : spec.labels) {
        auto* label = new QLabel(l.atLoad ? l.atLoad() : str(l.text), this);
        label->setObjectName(QString::fromLatin1(l.name));
        if (l.note) {
            label->setWordWrap(true);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setAutoFillBackground(true);
            QPalette light = label->palette();
            light.setColor(QPalette::Window, QColor::fromRgb(l.noteColor));
            label->setPalette(light);
        } else {
            label->setFont(mincho());
        }
        widgets::placeTwips(label, l.place);
        if (l.withSelection)
            selectionArea_ << label;
    }
    if (spec.grid) {
        // Both callbacks read the screen when they are called, not now: a picker sees the year
        // standing in the box at that moment, and the Up target is null on a screen without
        // condition boxes.
        grid_ = new CodeGrid(
            *spec.grid, this, search_, [this] { return conditions().year; }, [this] { return lastBox(); });
        selectionArea_ << grid_->grid();
        if (spec.flags.searchOffAtLoad && search_)
            search_->setEnabled(false);
    }
    if (!selection_.isEmpty()) {
        // A screen that chooses between all codes and its own starts on all.
        chooseSelection(0);
        // Off here whatever the grid asks for; chooseSelection() turns the search off only where
        // batchDisablesSearch is set.
        if (search_)
            search_->setEnabled(false);
    }
    // Below 0 means that no box rules the area. Any other number must be that of a check box made
    // by buildChecks(), because followSelectionBox() uses the pointer without a test.
    if (spec.flags.selectionFollowsBox >= 0) {
        QCheckBox* box = checks_.value(spec.flags.selectionFollowsBox);
        connect(box, &QCheckBox::toggled, this, &ReportScreen::followSelectionBox);
        // Connecting emits nothing, so the state of the box is applied once by hand.
        followSelectionBox();
    }
    connect(this, &widgets::FunctionKeyForm::formKeyDown, this, &ReportScreen::checkBoxKey);
    setTabOrder();
    load();
}

ReportScreen::~ReportScreen() = default;

// Preview is a plain button of this form, while the other three belong to function keys 7, 9 and
// 12: cmdF() gives their button once setFunctionKey() has set the key up. A button the spec does
// not list leaves its member unset, hence the tests of search_ elsewhere.
void ReportScreen::buildButtons()
{
    std::vector<widgets::WindowButton> placed;
    for (const ButtonPlace& b : spec_.buttons) {
        QPushButton* button = nullptr;
        switch (b.button) {
        case Button::Preview:
            button = preview_ = new QPushButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) "), this);
            preview_->setObjectName(QStringLiteral("CmdPrev"));
            preview_->setAutoDefault(false);
            connect(preview_, &QPushButton::clicked, this, [this] { run(shell::ReportOutput::Preview); });
            break;
        case Button::Print:
            setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { run(shell::ReportOutput::Print); });
            button = print_ = cmdF(7);
            break;
        case Button::Search:
            setFunctionKey(9, QStringLiteral("  検索     ( &S ) "), [this] {
                // Tested when the key is pressed, as the grid is made after the buttons and some
                // screens have none.
                if (grid_)
                    grid_->search();
            });
            setKeyMapping(9, spec_.searchKey);
            button = search_ = cmdF(9);
            break;
        case Button::Close:
            setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { finish(); });
            // Leaving saves nothing the boxes hold: no box refuses it.
            setLeavesScreen(12);
            setLeavesDatesUnchecked(12, [] { return true; });
            button = close_ = cmdF(12);
            break;
        }
        // An auto-default button is one that Enter presses while it has the focus in a dialog.
        // Preview has already lost this above, so the flag makes a difference only for the
        // function key buttons.
        if (!spec_.flags.enterPressesButtons)
            button->setAutoDefault(false);
        placed.push_back({button, b.place});
    }
    widgets::SetUpFixedWindow(
        this, {.code = spec_.code, .caption = str(spec_.caption), .buttons = placed, .wrappedCaptions = true});
}

// Fills boxes_ in the order of the spec, and that order is what Enter, Up, home() and lastBox()
// follow. Each entry points at its ConditionBox inside the spec, which therefore has to stay in
// place as long as the screen lives.
void ReportScreen::buildBoxes()
{
    for (const BoxFrame& f : spec_.boxes) {
        auto* frame = new widgets::ImFrame3D(this);
        frame->setObjectName(QString::fromLatin1(f.name));
        frame->setCaption(str(f.caption));
        frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);  // above the box, not beside it
        if (f.bare)
            frame->setFrameStyle(QFrame::NoFrame);
        widgets::placeTwips(frame, f.place);
        for (const ConditionBox& b : f.boxes) {
            widgets::ImBox* box = nullptr;
            // The kind decides the class of the widget: a Year is an ImNumber, every other kind an
            // ImDate. boxEmpty(), conditions() and storePeriod() cast by the same rule without
            // checking, so a new kind must be added there too.
            if (b.kind == BoxKind::Year) {
                auto* number = new widgets::ImNumber(frame);
                number->setFormat(QStringLiteral("###0"), QStringLiteral("0000"));
                number->setRange(0, 9999);
                box = number;
            } else {
                auto* date = new widgets::ImDate(frame);
                date->setFormat(b.kind == BoxKind::From || b.kind == BoxKind::To ? QStringLiteral("yyyy/mm/dd")
                                                                                 : QStringLiteral("yyyy/mm"));
                box = date;
            }
            box->setObjectName(QString::fromLatin1(b.name));
            // A box beside a label, in a frame of no caption, goes by the
            // name the run's check gives it.
            if (str(f.caption).trimmed().isEmpty())
                box->setName(str(b.missingParam));
            widgets::placeTwips(box, b.place);
            boxes_.push_back({&b, box});
            // Copied, not referenced: a later push_back may move the elements of boxes_, and a
            // reference held by the lambda would then dangle.
            const Box entry = boxes_.back();
            connect(box, &widgets::ImBox::keyDown, this, [this, entry](widgets::KeyArgs* key) { boxKey(entry, key); });
            connect(box, &widgets::ImBox::lostFocus, this, [box] { widgets::MarkFocus(box, 2); });
            if (spec_.flags.searchOffInBoxes)
                connect(box, &widgets::ImBox::gotFocus, this, [this] {
                    if (search_)
                        search_->setEnabled(false);
                });
        }
    }
}

void ReportScreen::buildChecks()
{
    // Without this frame no check box is made, so a document may carry a box number only where the
    // spec has the frame: runDocuments() reads the box of such a document without testing for
    // null.
    if (!spec_.checks)
        return;
    const CheckFrame& c = *spec_.checks;
    auto* frame = new widgets::ImFrame3D(this);
    frame->setObjectName(QString::fromLatin1(c.name));
    frame->setCaption(str(c.caption));
    frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    widgets::placeTwips(frame, c.place);
    int top = c.firstTop;
    QCheckBox* before = nullptr;
    for (const ReportDocument& d : spec_.documents) {
        // One box for each number. Documents with the numbers 0, 1, 1 and -1 give two boxes: the
        // second 1 shares the box, and the caption, of the first, and the -1 has no box and is run
        // every time.
        if (d.box < 0 || checks_.contains(d.box))
            continue;
        auto* box = new QCheckBox(str(d.caption), frame);
        box->setObjectName(QStringLiteral("ChkOption(%1)").arg(d.box));
        box->setFont(mincho());
        box->setChecked(true);
        // The count of boxes made so far is the index of this one. Heights may be listed for the
        // first few only, the rest take boxHeight; the distance between tops is the step either
        // way, so the third box stands at firstTop + 2 * step.
        const size_t at = size_t(checks_.size());
        widgets::placeTwips(box, c.boxLeft, top, c.boxWidth, at < c.heights.size() ? c.heights[at] : c.boxHeight);
        top += c.step;
        checks_.insert(d.box, box);
        if (before)
            QWidget::setTabOrder(before, box);
        before = box;
    }
}

void ReportScreen::buildOptions()
{
    for (const OptionGroup& g : spec_.options) {
        QWidget* parent = this;
        if (g.frame == FrameKind::Panel) {
            auto* frame = new widgets::ImFrame3D(this);
            frame->setCaption(str(g.frameCaption));
            frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
            parent = frame;
        } else if (g.frame == FrameKind::Group) {
            parent = new QGroupBox(str(g.frameCaption), this);
        }
        if (parent != this) {
            parent->setObjectName(QString::fromLatin1(g.frameName));
            widgets::placeTwips(parent, g.framePlace);
        }
        // Buttons of several groups without a frame share the screen as parent; the button group
        // is what keeps their choices apart.
        auto* group = new QButtonGroup(parent);
        QList<QRadioButton*> buttons;
        for (const OptionButton& o : g.options) {
            auto* b = new QRadioButton(str(o.caption), parent);
            b->setObjectName(QString::fromLatin1(o.name));
            if (g.mincho)
                b->setFont(mincho());
            widgets::placeTwips(b, o.place);
            // The id is the position within the group. chooseSelection() receives it and
            // conditions() reports the same number, so reordering the options in the spec changes
            // what a report reads.
            group->addButton(b, int(buttons.size()));
            buttons << b;
        }
        // An initial value outside the list leaves the group without a choice, and conditions()
        // then has no entry under its key.
        if (g.initial >= 0 && g.initial < buttons.size())
            buttons[g.initial]->setChecked(true);
        const QString key = QString::fromLatin1(g.key);
        options_.insert(key, buttons);
        if (g.role == OptionRole::Selection) {
            selection_ = buttons;
            // idClicked comes from a click, not from setChecked(), so chooseSelection() can check
            // a button itself without being called again.
            connect(group, &QButtonGroup::idClicked, this, &ReportScreen::chooseSelection);
            if (parent != this)
                selectionArea_ << parent;
            for (QRadioButton* b : buttons)
                selectionArea_ << b;
        }
    }
}

void ReportScreen::buildCsv()
{
    if (!spec_.csv)
        return;
    const CsvOption& c = *spec_.csv;
    auto* frame = new widgets::ImFrame3D(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    frame->setCaption(QStringLiteral("CSV出力"));
    frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    widgets::placeTwips(frame, c.frame);
    auto* group = new QButtonGroup(frame);
    csvYes_ = new QRadioButton(QStringLiteral("出力する"), frame);
    csvYes_->setObjectName(QStringLiteral("Option3"));
    auto* no = new QRadioButton(QStringLiteral("出力しない"), frame);
    no->setObjectName(QStringLiteral("Option4"));
    for (QRadioButton* b : {csvYes_, no}) {
        b->setFont(mincho());
        group->addButton(b);
    }
    widgets::placeTwips(csvYes_, c.yes);
    widgets::placeTwips(no, c.no);
    no->setChecked(true);
    auto* caption = new QLabel(QStringLiteral("印刷（ﾌﾟﾚﾋﾞｭｰ）時同時出力されるファイルの名称"), frame);
    caption->setFont(mincho());
    widgets::placeTwips(caption, c.caption);
    path_ = new widgets::ImText(frame);
    path_->setObjectName(QStringLiteral("txtPath"));
    // Folder and file name are joined as they stand, with no separator put in between:
    // ExportFolder has to end with one.
    path_->setText(shell::shared().ExportFolder + str(c.fileName));
    widgets::placeTwips(path_, c.path);
    auto* browse = new QPushButton(QStringLiteral("…"), frame);
    browse->setObjectName(QStringLiteral("cmdPath"));
    browse->setAutoDefault(false);
    widgets::placeTwips(browse, c.button);
    connect(browse, &QPushButton::clicked, this, &ReportScreen::choosePath);
    csvPath_ = {caption, path_, browse};
    // Hidden by hand, because the toggled signal is connected only afterwards and starting on "no"
    // would not reach it. From then on the three widgets follow the "yes" button.
    for (QWidget* w : csvPath_)
        w->hide();
    connect(csvYes_, &QRadioButton::toggled, this, [this](bool on) {
        for (QWidget* w : csvPath_)
            w->setVisible(on);
    });
}

void ReportScreen::choosePath()
{
    // The run replaces the file it names: no question about one already there.
    QFileDialog dialog(this, QStringLiteral("名前を付けて保存"), shell::shared().ExportFolder,
                       QStringLiteral("書込みﾌｧｲﾙ (*.CSV)"));
    dialog.setObjectName(QStringLiteral("CDlog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Offers the name from the spec each time, not the path chosen before. Cancelling leaves the
    // path box as it was.
    dialog.selectFile(str(spec_.csv->fileName));
    widgets::ShowDatesInJapanese(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    path_->setText(dialog.selectedFiles().constFirst().trimmed());
}

void ReportScreen::setTabOrder()
{
    QList<QWidget*> order;
    // A list in the spec replaces the built order completely: a name that no widget has is
    // skipped, and a widget left out of the list is not placed by this method.
    if (!spec_.tabOrder.empty()) {
        for (const char* name : spec_.tabOrder)
            if (auto* w = findChild<QWidget*>(QString::fromLatin1(name)))
                order << w;
    } else {
        for (const Box& b : boxes_)
            order << b.widget;
        for (QCheckBox* b : checks_)
            order << b;
        for (const QList<QRadioButton*>& group : options_)
            for (QRadioButton* b : group)
                order << b;
        if (grid_)
            order << grid_->grid();
        for (const ButtonPlace& b : spec_.buttons)
            order << (b.button == Button::Preview  ? preview_
                      : b.button == Button::Print  ? print_
                      : b.button == Button::Search ? search_
                                                   : close_);
    }
    // Each call puts one widget behind the one before it, so the pairs have to run from front to
    // back: for a, b, c first (a, b), then (b, c).
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void ReportScreen::load()
{
    widgets::FixWindowSize(this, spec_.width, spec_.height);
    shell::shared().DataFolderPath = shell::DataFolder();
    // Without a constants row nothing is remembered: the current year and month.
    int year = today().year();
    QString month = today().toString(QStringLiteral("yyyy/MM"));
    bool read = false;
    for (const Box& b : boxes_) {
        const BoxStart start = b.spec->start;
        if (!read && (start == BoxStart::SavedYear || start == BoxStart::SavedMonth)) {
            // Set before the read, so a failed read is not tried again for the next box. One read
            // serves both year and month, and after a database error both keep today's values.
            read = true;
            try {
                if (const auto saved = shell::ReadRememberedPeriod()) {
                    year = saved->year;
                    month = saved->date;
                }
            } catch (const db::Error&) {
            }
        }
        // The casts go by the start value alone: SavedYear belongs on a Year box, the other filled
        // starts on a date box.
        switch (start) {
        case BoxStart::Empty: break;
        case BoxStart::SavedYear: static_cast<widgets::ImNumber*>(b.widget)->setValue(year); break;
        case BoxStart::SavedMonth: static_cast<widgets::ImDate*>(b.widget)->setText(month); break;
        case BoxStart::Today: static_cast<widgets::ImDate*>(b.widget)->setValue(today()); break;
        // A fixed count of days, not six calendar months: 1 January 2023 gives 3 July 2023.
        case BoxStart::HalfYearOn: static_cast<widgets::ImDate*>(b.widget)->setValue(today().addDays(183)); break;
        }
    }
    home()->setFocus();
}

// The first of box, grid, check box and Print button that the screen has. Callers use the result
// untested, so a screen with none of the first three needs a Print button.
QWidget* ReportScreen::home() const
{
    if (!boxes_.empty())
        return boxes_.front().widget;
    if (grid_)
        return grid_->grid();
    if (!checks_.isEmpty())
        return checks_.first();
    return print_;
}

// A name that is not given, or that no widget bears, falls back to home().
QWidget* ReportScreen::homeAfterRun() const
{
    QWidget* w = named(spec_.flags.homeAfterRun);
    return w ? w : home();
}

QWidget* ReportScreen::named(const char* name) const
{
    return name ? findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

QWidget* ReportScreen::lastBox() const { return boxes_.empty() ? nullptr : boxes_.back().widget; }

// A year of 0 counts as not entered, so a required year box refuses it just as an empty date.
bool ReportScreen::boxEmpty(const Box& box) const
{
    if (box.spec->kind == BoxKind::Year)
        return static_cast<widgets::ImNumber*>(box.widget)->value() == 0;
    return static_cast<widgets::ImDate*>(box.widget)->number() == 0;
}

// Decides where the cursor goes from a condition box. A key that is swallowed is settled here;
// under EnterRule::None or UpRule::PassedOn it is left untouched for the usual handling.
void ReportScreen::boxKey(const Box& box, widgets::KeyArgs* key)
{
    const int code = key->keyCode;
    size_t at = 0;
    while (at < boxes_.size() && boxes_[at].widget != box.widget)
        ++at;
    if (code == widgets::Key::Return || code == widgets::Key::Tab || code == widgets::Key::Down) {
        const EnterRule rule = box.spec->enter;
        if (rule == EnterRule::None)
            return;
        key->swallow();
        if (rule == EnterRule::MovesOn) {
            focusNextPrevChild(true);
            return;
        }
        // An empty box brings the message under every rule that gets this far, but only CheckStays
        // holds the cursor; otherwise it still moves on.
        if (boxEmpty(box)) {
            shell::ShowMessage(QStringLiteral("MSG0010"));
            if (rule == EnterRule::CheckStays)
                return;
        }
        // The last box leads to the Print button, not to the check boxes or the grid. On a screen
        // without that button the cursor stays.
        QWidget* next = at + 1 < boxes_.size() ? boxes_[at + 1].widget : static_cast<QWidget*>(print_);
        if (next)
            next->setFocus();
    } else if (code == widgets::Key::Up) {
        const UpRule rule = box.spec->up;
        if (rule == UpRule::PassedOn)
            return;
        key->swallow();
        // In the first of three boxes Previous stays put, while PreviousOrLast goes round to index
        // 2. The key is used up in both cases.
        if (rule == UpRule::Previous && at > 0)
            boxes_[at - 1].widget->setFocus();
        else if (rule == UpRule::PreviousOrLast)
            boxes_[at > 0 ? at - 1 : boxes_.size() - 1].widget->setFocus();
    }
}

void ReportScreen::checkBoxKey(widgets::KeyArgs* key)
{
    auto* focused = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    const QList<QCheckBox*> order = checks_.values();
    // The form reports keys for whatever has the focus. Anything that is not one of these check
    // boxes gives -1 here and keeps its key. Past this point spec_.checks is set, as the boxes
    // exist only with it.
    const qsizetype at = order.indexOf(focused);
    if (at < 0)
        return;
    const int code = key->keyCode;
    if (code == widgets::Key::Return || code == widgets::Key::Tab || code == widgets::Key::Down) {
        // Leaving the box that rules the selection area says what it rules, as a click does.
        if (checks_.key(focused) == spec_.flags.selectionFollowsBox)
            followSelectionBox();
        QWidget* next = at + 1 < order.size() ? order[at + 1] : named(spec_.checks->afterLast);
        (next ? next : home())->setFocus();
        key->swallow();
    } else if (code == widgets::Key::Up) {
        key->swallow();
        if (spec_.checks->upStays)
            return;
        if (at > 0)
            order[at - 1]->setFocus();
        else if (QWidget* last = lastBox())
            last->setFocus();
    }
}

// Index 0 is all codes, 1 the codes of the grid. Clicks arrive with the button already checked;
// the constructor and afterRun() rely on the setChecked() here. This method only ever turns the
// search off, never on.
void ReportScreen::chooseSelection(int index)
{
    if (index >= 0 && index < selection_.size())
        selection_[index]->setChecked(true);
    if (!grid_)
        return;
    grid_->setEnabled(index == 1);
    // A pick into a grid that takes no input has nowhere to go.
    if (index == 0 && grid_->spec().batchDisablesSearch && search_)
        search_->setEnabled(false);
}

void ReportScreen::followSelectionBox()
{
    const bool on = checks_.value(spec_.flags.selectionFollowsBox)->isChecked();
    // The grid is part of this area, so switching the box on enables it even where
    // chooseSelection(0) had disabled it. For that reason the run asks individual() and
    // gridInUse(), not whether the grid is enabled.
    for (QWidget* w : selectionArea_)
        w->setEnabled(on);
    // With every code chosen the grid takes codes for later, but none of its
    // cells stands out as current until the cursor goes into it.
    if (grid_ && !individual())
        grid_->grid()->clearCurrentCell();
    if (search_)
        search_->setEnabled(false);
}

// A screen without a choice between all codes and its own counts as individual, so its grid is
// always read.
bool ReportScreen::individual() const { return selection_.size() < 2 || selection_[1]->isChecked(); }

bool ReportScreen::gridInUse() const
{
    if (!grid_ || !individual())
        return false;
    const int box = spec_.flags.selectionFollowsBox;
    return box < 0 || checks_.value(box)->isChecked();
}

// run() calls this twice, before and after the print question, and gridCheckedFirst picks the call
// that does the work. With the flag set, checksPassed(true) checks the rows and
// checksPassed(false) passes at once, so no message is shown twice.
bool ReportScreen::checksPassed(bool early)
{
    if (early != spec_.flags.gridCheckedFirst || !gridInUse() || !grid_->spec().checkedBeforeRun)
        return true;
    return grid_->checkAll();
}

// Read afresh from the widgets at each call, nothing is kept. Boxes of the same kind overwrite
// each other, so the last one in the spec counts.
ReportConditions ReportScreen::conditions() const
{
    ReportConditions c;
    for (const Box& b : boxes_) {
        switch (b.spec->kind) {
        case BoxKind::Year: c.year = int(static_cast<widgets::ImNumber*>(b.widget)->value()); break;
        case BoxKind::Month: c.month = monthOfNumber(static_cast<widgets::ImDate*>(b.widget)->number()); break;
        case BoxKind::LastMonth: c.lastMonth = monthOfNumber(static_cast<widgets::ImDate*>(b.widget)->number()); break;
        case BoxKind::From: c.from = static_cast<widgets::ImDate*>(b.widget)->value(); break;
        case BoxKind::To: c.to = static_cast<widgets::ImDate*>(b.widget)->value(); break;
        }
    }
    for (auto it = options_.begin(); it != options_.end(); ++it) {
        for (qsizetype i = 0; i < it->size(); ++i)
            if ((*it)[i]->isChecked())
                c.choices.insert(it.key(), int(i));
    }
    // A screen without a grid is a batch run too. For a grid in use, either codeTexts or codes and
    // extras are filled, depending on how the grid compares; extras[i] belongs to the row of
    // codes[i].
    c.batch = !grid_ || !individual();
    if (grid_ && !c.batch) {
        if (grid_->spec().compare == CodeCompare::ByText) {
            c.codeTexts = grid_->texts();
        } else {
            c.codes = grid_->values();
            c.extras = grid_->extraValues();
        }
    }
    if (csvYes_) {
        c.csv = csvYes_->isChecked();
        c.csvPath = path_->text();
    }
    return c;
}

void ReportScreen::run(shell::ReportOutput output)
{
    const bool forced = spec_.flags.forcedPreview;
    const bool print = output == shell::ReportOutput::Print && !forced;
    // A forced preview never prints, yet may still ask. Print with forcedPreview and
    // forcedPreviewAsks gives print = false and ask = true: the question comes, and Yes opens the
    // preview. The Preview button never asks.
    const bool ask = print || (output == shell::ReportOutput::Print && spec_.flags.forcedPreviewAsks);
    if (spec_.flags.previewPaperCode)
        shell::previewValues().PaperCode = qint16(spec_.flags.previewPaperCode);
    // A month or date that does not exist is refused as Enter refuses it,
    // however the run was asked for (a click, Alt+V), and only once: a
    // refusal already due from the focus leaving the box is this one.
    for (const Box& b : boxes_)
        if (auto* date = qobject_cast<widgets::ImDate*>(b.widget); date && date->refuseInvalidDate())
            return;
    for (const Box& b : boxes_) {
        if (b.spec->required && boxEmpty(b)) {
            shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, str(b.spec->missingParam));
            b.widget->setFocus();
            return;
        }
    }
    // Codes left in the disabled grid of a batch run are no concern of it.
    if (!checksPassed(true))
        return;
    // The screen's own check. A refusal ends the run without a message from here, so the hook has
    // to tell the user itself.
    if (spec_.readyToRun && !spec_.readyToRun(*this))
        return;
    if (ask) {
        if (spec_.flags.paperCodeBeforeQuestion && !spec_.flags.previewPaperCode)
            shell::previewValues().PaperCode = qint16(spec_.paper.code());
        // Only an explicit Yes prints: a box that could not be shown answers 0.
        if (shell::ShowMessage(QStringLiteral("MSG0200"), shell::MsgYesNo, spec_.paper.questionText())
            != shell::AnswerYes) {
            // Declining then counts as a run that succeeded: afterRun(false) empties the grid
            // where resetsGrid is set. Otherwise the codes stay for another try.
            if (spec_.flags.declineResetsGrid) {
                afterRun(false);
            } else {
                homeAfterRun()->setFocus();
                if (spec_.flags.closesAfterRun)
                    close();
            }
            return;
        }
    }
    // Lets the window repaint after the question. Clicks and keys wait in the queue, so none of
    // them can start a second run in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!checksPassed(false))
        return;
    shell::ReportSeries series(print ? shell::ReportOutput::Print : shell::ReportOutput::Preview, spec_.paper, !forced);
    series.start(true);
    const bool ran = runDocuments(series, !print);
    afterRun(!ran || series.failed());
}

bool ReportScreen::runDocuments(shell::ReportSeries& series, bool preview)
{
    // Taken once before the first document, so all documents of the run work from the same
    // conditions. `reads` is likewise shared by every ReportRun below.
    const ReportConditions c = conditions();
    const QString caption = str(spec_.caption);
    bool silent = false;
    RunReads reads;
    try {
        for (const ReportDocument& d : spec_.documents) {
            if (d.box >= 0 && !checks_.value(d.box)->isChecked())
                continue;
            // A document by group is reported nine times, with group 1 to 9; any other runs once
            // with group 0. A failure of the series ends the groups, and the test after the loop
            // ends the documents.
            const int first = d.byGroup ? 1 : 0;
            const int last = d.byGroup ? 9 : 0;
            for (int group = first; group <= last && !series.failed(); ++group) {
                if (d.progress)
                    setWindowTitle(d.byGroup ? str(d.progress).arg(group) : str(d.progress));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                ReportRun run(*this, c, series, reads, preview, group);
                d.report(run);
                // One silent report is enough to keep finish() from being called for the whole
                // run, even if the others were not silent.
                silent = silent || run.silent();
            }
            if (series.failed())
                break;
        }
    } catch (const std::exception& e) {
        // A document that failed outside the series' own error box.
        setWindowTitle(caption);
        shell::ShowErrorBox(shell::ErrorText(e));
        return false;
    }
    setWindowTitle(caption);
    if (!silent)
        series.finish();  // MSG0070 when no document drew
    return true;
}

// The reset comes before chooseSelection(0), which disables the grid, and the focus is set last. A
// close from here is ordered by the program, so closeEvent() stores no period for it.
void ReportScreen::afterRun(bool failed)
{
    // A run that failed keeps the codes for another try.
    if (!failed && grid_ && spec_.flags.resetsGrid) {
        grid_->reset();
        if (!selection_.isEmpty()) {
            if (!spec_.flags.keepsSelectionMode)
                chooseSelection(0);
            if (search_)
                search_->setEnabled(false);
        }
    }
    homeAfterRun()->setFocus();
    if (spec_.flags.closesAfterRun)
        close();
}

void ReportScreen::storePeriod()
{
    if (!spec_.flags.remembersPeriod || stored_)
        return;
    // Set before the write, so the period is written at most once per screen and a failed write is
    // not repeated on closing.
    stored_ = true;
    // Each stays empty when the screen has no box of that kind, which keeps "not on this screen"
    // apart from a value of 0. LastMonth, From and To are not remembered.
    std::optional<int> year;
    std::optional<QVariant> month;
    for (const Box& b : boxes_) {
        if (b.spec->kind == BoxKind::Year)
            year = int(static_cast<widgets::ImNumber*>(b.widget)->value());
        else if (b.spec->kind == BoxKind::Month)
            month = shell::MonthToRemember(static_cast<widgets::ImDate*>(b.widget));
    }
    // Without a constants row there is nowhere to keep them: nothing is told.
    try {
        shell::RememberPeriod(year, month);
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

// Stores before closing, because the event that close() sends is not spontaneous and closeEvent()
// would store nothing for it.
void ReportScreen::finish()
{
    storePeriod();
    close();
}

void ReportScreen::closeEvent(QCloseEvent* event)
{
    // The close box stores as 終了 does; a close ordered by the program
    // (the main window's exit) stores nothing.
    if (event->spontaneous())
        storePeriod();
    if (grid_)
        grid_->closeOwnPicker();
    widgets::FunctionKeyForm::closeEvent(event);
}

namespace {

// The list is built on the first call, so screens can register from static initialisers of other
// source files, whatever order those run in.
std::vector<const ReportScreenSpec*>& registry()
{
    static std::vector<const ReportScreenSpec*> list;
    return list;
}

}  // namespace

const std::vector<const ReportScreenSpec*>& reportScreens() { return registry(); }

// Keeps only the address, so the spec must live as long as the list is used. A spec registered
// twice is listed twice. The constant result lets a call serve as the initialiser of a static
// variable.
bool registerReportScreen(const ReportScreenSpec& spec)
{
    registry().push_back(&spec);
    return true;
}

}  // namespace reports
