// The export frame: the small dialog of the journal file screens (a year
// box and/or a month box, 実行 and 終了, a progress bar and a status line)
// and its run. One run writes one file and closes the screen, after a
// written file, after "no data" and after an error alike; only 終了, F12
// and the close box store the year and month.
//
// A screen is its description and a body that selects and writes:
//
//     const exports::ExportScreenSpec kjd0004{
//         .code = "KJD0004", .caption = u"財務データ作成(税務署調査用形式）",
//         .status = u"税務署調査用財務ﾃﾞｰﾀ作成中......", .month = false, ...
//         .body = [](exports::ExportRun& run) { ... run.progress(i, n); ... },
//     };
//
// The body raises on any failure; the frame shows the "エラー" box. While a
// run is under way the window takes no key, click or close, so 実行 cannot
// start a second run over the first.
#pragma once

#include "platform/widgets/function_keys.h"
#include "platform/widgets/units.h"

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace widgets {
class ImDate;
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace exports {

class ExportScreen;

// Wraps a label's text at its width, breaking lines only between phrases
// (never inside a word such as 作成されます); where the lines run past its
// foot it grows by up to `roomBelow` pixels, and beyond that its font is set
// a little smaller until they fit (not below 7 points). The label's text()
// then holds the lines as shown.
void fitLabelText(QLabel* label, int roomBelow = 0);

// A 3D frame named `name` with its caption above its box, placed in twips.
widgets::ImFrame3D* captionFrame(QWidget* parent, const char* name, const QString& caption,
                                 const widgets::Place& place);

// How a run ended.
enum class RunEnd {
    Written,  // the file is complete
    NoData,   // the screen's no-data message was shown
    Failed,   // the "エラー" box was shown
    Stayed,   // a check before the run stopped it; the screen stays open
};

// What a body sees of its screen during a run.
class ExportRun {
public:
    explicit ExportRun(ExportScreen& screen) : screen_(screen) {}
    ExportScreen& screen() const { return screen_; }
    int year() const;
    int month() const;  // the month box's Number, yyyymmdd (a month's first day)
    // The file in the export folder.
    QString exportPath(const QString& fileName) const;
    // The status text on, the bar at 0: the run is under way.
    void begin();
    // Moves the bar to done / total and lets pending events run, once per
    // whole percent.
    void progress(qint64 done, qint64 total);

private:
    ExportScreen& screen_;
    int percent_ = -1;
};

struct ExportScreenSpec {
    const char* code;  // "KJD0001"
    const char16_t* caption;
    const char16_t* status;           // lblMsg during a run
    const char16_t* label = nullptr;  // Label1, lines joined by CR LF; none without
    bool year = true;                 // the year box cnbNendo
    bool month = true;                // the month box cdtYM
    bool checksInputs = true;         // the run checks year and month first (MSG0010)
    int widthTwips = 5000;
    int heightTwips = 4400;
    widgets::Place yearFrame{435, 180, 2220, 795};
    widgets::Place monthFrame{435, 1080, 2220, 795};
    widgets::Place labelPlace{2880, 240, 2415, 1095};
    widgets::Place bar{500, 2200, 4000, 390};
    widgets::Place message{500, 2600, 4000, 375};
    widgets::Place runButton{360, 3120, 1095, 735};
    widgets::Place closeButton{1800, 3120, 1095, 735};
    // The work of a run, after the checks; raises on failure.
    RunEnd (*body)(ExportRun& run) = nullptr;
    // Runs once the screen has closed after a run, with how it ended.
    void (*afterClose)(RunEnd end) = nullptr;
};

class ExportScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit ExportScreen(const ExportScreenSpec& spec, QWidget* parent = nullptr);

    const ExportScreenSpec& spec() const { return spec_; }
    // 実行 as its button runs it; how the run ended.
    RunEnd execute();
    // 終了: stores the inputs, then closes.
    void finish();
    bool running() const { return isStoring(); }

    widgets::ImFrame3D* cfrNendo = nullptr;
    widgets::ImNumber* cnbNendo = nullptr;
    widgets::ImFrame3D* cfrYM = nullptr;
    widgets::ImDate* cdtYM = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pbrCounter = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* CmdF7 = nullptr;
    QPushButton* CmdF12 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A screen's own check before anything else of a run; false stops it.
    virtual bool readyToRun() { return true; }
    // The run's work: begin(), then the description's body, unless a
    // screen has its own.
    virtual RunEnd body(ExportRun& run);
    // What 終了 and the close box store; an error is shown, the screen closes.
    virtual void store();
    // The year and month where the constants row is to hold them; raises
    // db::Error on a failure.
    void storePeriod();
    // The first input, which has the focus when the screen opens.
    QWidget* firstInput() const;

private:
    bool checkYear();
    bool checkMonth();

    const ExportScreenSpec& spec_;
    bool stored_ = false;
};

}  // namespace exports
