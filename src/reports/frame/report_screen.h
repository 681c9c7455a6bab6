// The one frame of every report screen. A screen is its description, as data:
//
//   - caption, window size in twips and paper;
//   - its condition boxes (year, month, a month range, dates) in their
//     frames, with how Enter and Up behave in each and what MSG0010 says;
//   - check boxes, one per document they choose, and option groups
//     (一括出力 / 個別出力 and the like, 集金分 / 振込分 / 両方, 計算方式),
//     labels, and the code grid with its master, compare rule and picker;
//   - the button row (プレビュー, 印刷, 検索, 終了 with their places), how F9
//     is taken, and its named options;
//   - its documents: each one a procedure that reads the run's conditions
//     and draws at most one document through the run.
//
// The frame builds the window (flags, the Mincho font, the buttons, the
// function keys), loads it (size, centre, data folder, the remembered year
// and month, or the current ones when none is on file), runs the boxes'
// keys, the check boxes' keys and the code grid's rules, and runs a report:
// the boxes checked, the grid checked, the paper question, the documents
// one after another over one shell::ReportSeries (the busy cursor, the one
// error box, the printer that refuses told), MSG0070 where nothing was
// drawn (unless a document says it has nothing to tell), and the screen
// reset for the next run or, where the screen runs once, closed.
//
//     const ReportScreenSpec& kjp0010()
//     {
//         static const ReportScreenSpec spec{
//             .code = "KJP0010",
//             .caption = u"業者別支払一覧表  【 A4用紙 】",
//             .width = 5000, .height = 4000,
//             .paper = print::Paper(print::PaperKind::A4),
//             .boxes = {{"cfrYM", u"出力対象年月.", {1390, 1080, 2220, 795},
//                        {{"cdtYM", BoxKind::Month, {900, 360, 1155, 345}, BoxStart::SavedMonth,
//                          EnterRule::CheckMovesOn, UpRule::PassedOn}}}},
//             .buttons = {{Button::Preview, {1095, 2700, 1200, 735}},
//                         {Button::Print, {2385, 2700, 1095, 735}},
//                         {Button::Close, {3540, 2700, 1095, 735}}},
//             .documents = {{.report = [](ReportRun& run) { return ...run.write(...); }}},
//         };
//         return spec;
//     }
//     TAKUCHO_REPORT_SCREEN(KJP0010, kjp0010);
#pragma once

#include "platform/print/paper.h"
#include "platform/widgets/function_keys.h"
#include "reports/frame/code_grid.h"
#include "shell/report_run.h"

#include <QDate>
#include <QMap>
#include <QStringList>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <typeindex>
#include <vector>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace widgets {
class ImText;
}

namespace reports {

// What a condition box holds and what the run reads from it.
enum class BoxKind {
    Year,       // ImNumber "###0": the fiscal year
    Month,      // ImDate "yyyy/mm": the month, or the first of a range
    LastMonth,  // ImDate "yyyy/mm": the last month of a range
    From,       // ImDate "yyyy/mm/dd"
    To,
};
enum class BoxStart {
    Empty,
    SavedYear,   // the remembered year; the current year when none is on file
    SavedMonth,  // the remembered month; the current month when none is on file
    Today,
    HalfYearOn,  // today + 183 days
};
// Enter, Tab and Down in a box.
enum class EnterRule {
    CheckStays,    // empty: MSG0010 and the focus stays; else the next box (the last: 印刷)
    CheckMovesOn,  // empty: MSG0010; on to the next box either way
    MovesOn,       // on to the next control, no check
    None,          // the box's own
};
// Up in a box.
enum class UpRule {
    Previous,        // the box before; nothing from the first
    PreviousOrLast,  // the box before; from the first the last
    Swallowed,       // nothing
    PassedOn,        // the box's own
};

struct ConditionBox {
    const char* name;  // "cnbNendo"
    BoxKind kind;
    widgets::Place place;  // inside its frame
    BoxStart start = BoxStart::Empty;
    EnterRule enter = EnterRule::CheckStays;
    UpRule up = UpRule::Previous;
    bool required = true;                // a run stops on MSG0010 while it is empty
    const char16_t* missingParam = u"";  // MSG0010's parameter at a run
};

struct BoxFrame {
    const char* name;  // "cfrYM"
    const char16_t* caption;
    widgets::Place place;
    std::vector<ConditionBox> boxes;
    bool bare = false;  // no frame drawn: the boxes stand on the screen beside a label
};

// The check boxes that choose the documents (ChkOption(index)).
struct CheckFrame {
    const char* name = "cfrOutput";
    const char16_t* caption = u"出力対象表.";
    widgets::Place place;
    int boxLeft = 135;  // inside the frame
    int firstTop = 480;
    int step = 420;
    int boxWidth = 3600;
    int boxHeight = 375;
    std::vector<int> heights{};  // each box's own height, in box order, where they differ
    bool upStays = false;        // Up keeps the cursor in its box
    // Where Enter on the last box goes, by name; none: the screen's first input.
    const char* afterLast = nullptr;
};

enum class OptionRole {
    Choice,     // read by the documents by its key
    Selection,  // all codes (0) or the code grid's (1): the second enables the grid
};
enum class FrameKind { None, Panel, Group };

struct OptionButton {
    const char* name;  // "optSelect(0)"
    const char16_t* caption;
    widgets::Place place;  // inside the frame, if any
};

struct OptionGroup {
    const char* key;  // the run's choice of this group
    std::vector<OptionButton> options;
    OptionRole role = OptionRole::Choice;
    FrameKind frame = FrameKind::None;
    const char* frameName = "";
    const char16_t* frameCaption = u"";
    widgets::Place framePlace;
    int initial = 0;
    bool mincho = true;
};

struct Label {
    const char* name;  // "lblMessage"
    const char16_t* text;
    widgets::Place place;
    bool note = false;              // bordered, light green, wrapped
    bool withSelection = false;     // enabled with the selection area
    unsigned noteColor = 0xC0FFC0;  // a note's back colour, 0xRRGGBB
    QString (*atLoad)() = nullptr;  // the text made at load, where it names a setting
};

// 出力する / 出力しない of a data file written with the documents, the
// path box (the export folder and `fileName` at load, shown while 出力する
// is chosen) and the save dialog of its "…" button.
struct CsvOption {
    const char16_t* fileName;  // "MEISAI.CSV"
    widgets::Place frame;      // Frame2 "CSV出力"
    widgets::Place yes, no;    // Option3, Option4; inside the frame as the rest
    widgets::Place caption;    // the path's caption
    widgets::Place path;       // txtPath
    widgets::Place button;     // cmdPath
};

enum class Button { Preview, Print, Search, Close };

struct ButtonPlace {
    Button button;
    widgets::Place place;
};

// The run's conditions, as the screen holds them when the run starts.
struct ReportConditions {
    int year = 0;
    QDate month;  // first days
    QDate lastMonth;
    QDate from, to;
    bool batch = true;           // 一括出力, or no code grid
    QList<double> codes;         // the grid's codes by value, no code left out
    QStringList codeTexts;       // by text, empty left out
    QMap<QString, int> choices;  // option groups by key
    QList<double> extras;        // the code grid's third column, beside codes
    bool csv = false;            // 出力する chosen
    QString csvPath;             // the path box, as typed
    int choice(const char* key) const { return choices.value(QString::fromLatin1(key)); }
};

class ReportScreen;
class ReportRun;

// One document: true when it drew.
using ReportProcedure = std::function<bool(ReportRun& run)>;

struct ReportDocument {
    ReportProcedure report;
    int box = -1;                   // the check box (ChkOption index) that chooses it; -1 none
    const char16_t* caption = u"";  // the check box's caption
    // The window caption while it runs, "%1" the group; none: unchanged.
    const char16_t* progress = nullptr;
    bool byGroup = false;  // once for each breakdown group 1 to 9
};

// Switches of a screen, each the one behaviour its name says.
struct ScreenOptions {
    bool remembersPeriod = false;         // 終了 and the close box store the year and month
    bool forcedPreview = false;           // 印刷 previews too: no question, the preview's 印刷 off
    bool forcedPreviewAsks = false;       // with forcedPreview: 印刷 asks the paper question first
    bool gridCheckedFirst = false;        // the grid checked before the paper question
    bool keepsSelectionMode = false;      // 個別出力 stays after a run
    bool searchOffInBoxes = false;        // 検索 off while a condition box has the focus
    bool paperCodeBeforeQuestion = true;  // PaperCode set before the paper question, not after its Yes
    bool resetsGrid = true;               // the grid emptied after a run
    bool declineResetsGrid = false;       // No to the paper question empties it too
    bool searchOffAtLoad = false;         // 検索 waits for a code cell to have the focus
    // Where the cursor goes after a run or a No, by name; none: the first
    // box, else the grid, else the first check box.
    const char* homeAfterRun = nullptr;
    // Once the boxes are checked, the screen closes however the run ends:
    // No to the paper question, no data, an error, a preview or a print.
    bool closesAfterRun = false;
    // A check box whose tick enables the selection area (its options,
    // the grid and the labels that go with it).
    int selectionFollowsBox = -1;
    // The preview window's PaperCode where it is not the paper's (9: no
    // paper name in its caption): set as a run starts, whichever button ran
    // it, and on every document the run describes.
    int previewPaperCode = 0;
    bool enterPressesButtons = true;  // Enter on a focused 印刷, 検索 or 終了 presses it
};

struct ReportScreenSpec {
    const char* code;  // "KJP0170"
    const char16_t* caption;
    int width;  // window, twips
    int height;
    print::Paper paper;
    std::vector<BoxFrame> boxes;
    std::optional<CheckFrame> checks;
    std::vector<OptionGroup> options;
    std::vector<Label> labels;
    std::optional<CodeGridSpec> grid;
    std::optional<CsvOption> csv;
    std::vector<ButtonPlace> buttons;
    widgets::KeyMapping searchKey = widgets::KeyMapping::WhenEnabled;  // F9
    // The tab order by object name, where it is not boxes, check boxes,
    // options, grid, then the buttons as placed.
    std::vector<const char*> tabOrder;
    ScreenOptions flags;
    std::vector<ReportDocument> documents;
    // The screen's own checks after the boxes and before the paper question.
    std::function<bool(ReportScreen& screen)> readyToRun;
};

// What one run reads once for all its documents and groups (the year's
// sums every breakdown group draws its part of): the values are held here,
// the read that made them ended, so the groups previewed one after another
// read nothing again, keep no other computer's save waiting and show one
// moment of the file.
class RunReads {
public:
    // The value read under `name` in this run; read now if it was not.
    template <typename T, typename Read>
    const T& once(const QString& name, Read read)
    {
        std::any& held = held_[{std::type_index(typeid(T)), name}];
        if (!held.has_value())
            held = T(read());
        return *std::any_cast<T>(&held);
    }

private:
    std::map<std::pair<std::type_index, QString>, std::any> held_;
};

// One document's part of a run.
class ReportRun {
public:
    ReportRun(ReportScreen& screen, const ReportConditions& conditions, shell::ReportSeries& series, RunReads& reads,
              bool preview, int group)
        : screen_(screen), conditions_(conditions), series_(series), reads_(reads), preview_(preview), group_(group)
    {}
    const ReportConditions& conditions() const { return conditions_; }
    bool preview() const { return preview_; }
    int group() const { return group_; }  // 1 .. 9 for a breakdown box, else 0
    ReportScreen& screen() const { return screen_; }
    RunReads& reads() const { return reads_; }

    // The screen's paper with `caption` for the preview window and
    // TableBorder 1 at the start.
    shell::ReportDescription describe(const QString& caption) const;
    // One document through the run's series: a body of rows, or a writer
    // that lays out the document itself. True when one was drawn.
    bool document(const shell::ReportDescription& report, const shell::ReportBody& body);
    bool write(const shell::ReportDescription& report, const shell::ReportSeries::DocumentWriter& writer);
    // A document that `write` draws into the page control as described;
    // false from `write` drops it unseen.
    bool draw(const QString& caption, const std::function<bool(print::PageDocument&)>& write);
    // Nothing drawn, and nothing to tell: the run ends without MSG0070.
    void endSilently() { silent_ = true; }
    bool silent() const { return silent_; }

private:
    ReportScreen& screen_;
    const ReportConditions& conditions_;
    shell::ReportSeries& series_;
    RunReads& reads_;
    bool preview_;
    int group_;
    bool silent_ = false;
};

class ReportScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit ReportScreen(const ReportScreenSpec& spec, QWidget* parent = nullptr);
    ~ReportScreen() override;

    const ReportScreenSpec& spec() const { return spec_; }
    // プレビュー (Preview) and 印刷 (Print).
    void run(shell::ReportOutput output);
    // The conditions a run would take now.
    ReportConditions conditions() const;
    CodeGrid* codeGrid() const { return grid_; }
    // 終了: the year and month stored where the screen does, then closed.
    void finish();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Box {
        const ConditionBox* spec;
        QWidget* widget;
    };
    void buildBoxes();
    void buildChecks();
    void buildOptions();
    void buildCsv();
    void choosePath();
    void buildButtons();
    void setTabOrder();
    void load();
    bool boxEmpty(const Box& box) const;
    void boxKey(const Box& box, widgets::KeyArgs* key);
    void checkBoxKey(widgets::KeyArgs* key);
    void chooseSelection(int index);
    void followSelectionBox();
    bool individual() const;
    bool gridInUse() const;
    bool checksPassed(bool early);
    // False when a document failed outside the series' own error box.
    bool runDocuments(shell::ReportSeries& series, bool preview);
    void afterRun(bool failed);
    void storePeriod();
    QWidget* home() const;
    QWidget* homeAfterRun() const;
    QWidget* named(const char* name) const;  // a control by its object name; none for nullptr
    QWidget* lastBox() const;

    const ReportScreenSpec& spec_;
    std::vector<Box> boxes_;
    QMap<int, QCheckBox*> checks_;
    QMap<QString, QList<QRadioButton*>> options_;
    QList<QRadioButton*> selection_;  // 一括出力 and 個別出力, or none
    QList<QWidget*> selectionArea_;
    QPushButton* preview_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* close_ = nullptr;
    CodeGrid* grid_ = nullptr;
    QRadioButton* csvYes_ = nullptr;
    QList<QWidget*> csvPath_;  // its caption, the box and the button
    widgets::ImText* path_ = nullptr;
    bool stored_ = false;
};

// The screens built on the frame, in the order they registered.
const std::vector<const ReportScreenSpec*>& reportScreens();
bool registerReportScreen(const ReportScreenSpec& spec);

}  // namespace reports

// Registers the screen with the menu and with the frame's list.
#define TAKUCHO_REPORT_SCREEN(Code, specFunction)                                                               \
    TAKUCHO_REGISTER_SCREEN_WITH(Code, []() -> QWidget* { return new reports::ReportScreen(specFunction()); }); \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool Code##_listed = reports::registerReportScreen(specFunction());                  \
    }
