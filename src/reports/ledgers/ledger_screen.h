// The frame of the ledger screens: a fiscal year and a month, one check box
// per ledger, ﾌﾟﾚﾋﾞｭｰ, 印刷 and 終了, and the dispatcher that runs the
// ticked ledgers one document after another. A screen is its table:
//
//     const reports::LedgerScreenSpec kjp0170{
//         "KJP0170", u"工事台帳  【 B4用紙 】",
//         {{0, u"工事台帳", &printConstructionLedger}, ...},
//         .storesPeriod = true,
//     };
//
// A ledger reads what it needs from its LedgerRun and draws at most one
// document through LedgerRun::document, which gives the preview window's
// page control and then shows the window or sends the pages to the printer.
#pragma once

#include "platform/widgets/function_keys.h"
#include "reports/ledgers/project_ledger.h"

#include <QMap>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace print {
class PageDocument;
}
namespace shell {
class ReportSeries;
}
namespace widgets {
class ImDate;
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace reports {

class LedgerScreen;

// One ledger of a run.
class LedgerRun {
public:
    LedgerRun(LedgerScreen& screen, const LedgerPeriod& period, shell::ReportSeries& series, bool preview, int group)
        : screen_(screen), period_(period), series_(series), preview_(preview), group_(group)
    {
    }
    const LedgerPeriod& period() const { return period_; }
    bool preview() const { return preview_; }
    int group() const { return group_; }   // 1 .. 9 for a breakdown box, else 0
    LedgerScreen& screen() const { return screen_; }

    // Draws one document through the screen's run: the preview window
    // captioned, its page control reset and given the preview flag, `write`
    // draws into it (it may start the document itself) under the busy
    // cursor; then the document is shown modally or printed. A failure
    // shows the "エラー" box and ends the run.
    void document(const QString& caption, const std::function<void(print::PageDocument&)>& write);
    // The same for a ledger that learns only while it writes whether it has
    // rows: `write` false drops the document unseen. True when one was drawn.
    bool documentIfRows(const QString& caption, const std::function<bool(print::PageDocument&)>& write);

private:
    LedgerScreen& screen_;
    LedgerPeriod period_;
    shell::ReportSeries& series_;
    bool preview_;
    int group_;
};

// A ledger: true when it drew a document.
using LedgerProcedure = std::function<bool(LedgerRun& run)>;

struct LedgerBox {
    int index;                 // the check box's index
    const char16_t* caption;
    LedgerProcedure ledger;
    // The caption the window shows while the ledger runs; "%1" stands for
    // the group. None: the caption stays.
    const char16_t* progress = nullptr;
    bool byGroup = false;      // runs once for each breakdown group 1 to 9
};

struct LedgerScreenSpec {
    const char* code;
    const char16_t* caption;
    std::vector<LedgerBox> boxes;
    // Always previewed, the preview window's 印刷 off for the run, no paper
    // question.
    bool forcedPreview = false;
    // 終了 and the close box store the year and month.
    bool storesPeriod = false;
    int widthTwips = 5820;
    int heightTwips = 5820;
};

class LedgerScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit LedgerScreen(const LedgerScreenSpec& spec, QWidget* parent = nullptr);

    const LedgerScreenSpec& spec() const { return spec_; }
    // The print dispatcher of ﾌﾟﾚﾋﾞｭｰ (true) and 印刷 (false).
    void PrintLedgers(bool preview);
    // 終了: stores the year and month where the screen does, then closes.
    void finish();

    QCheckBox* ChkOption(int index) const { return boxes_.value(index); }

    widgets::ImFrame3D* cfrNendo;
    widgets::ImFrame3D* cfrYM;
    widgets::ImFrame3D* cfrOutput;
    widgets::ImNumber* cnbNendo;
    widgets::ImDate* cdtYM;
    QPushButton* CmdPrev;
    QPushButton* CmdF7;
    QPushButton* CmdF12;
    // Set by the dispatcher before the ledgers run and by each document drawn.
    bool LedgerPrinted = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The screen's own checks after the year and the month, before a run.
    virtual bool readyToRun() { return true; }

private:
    bool checkYear();
    bool checkMonth();
    void checkBoxKey(widgets::KeyArgs* key);
    void storePeriod();

    const LedgerScreenSpec& spec_;
    QMap<int, QCheckBox*> boxes_;
    bool stored_ = false;
};

// A project-row ledger as a ledger procedure.
bool printProjectLedger(const ProjectLedger& ledger, LedgerRun& run);

}  // namespace reports
