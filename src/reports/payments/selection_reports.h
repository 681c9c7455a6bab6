// The selection-grid report screens of the monthly payment reports on the
// report frame: a year (project screens) and a month, 一括出力 or 個別出力
// with up to ten codes in a grid, 検索, プレビュー, 印刷 (F7) and 終了 (F12).
// A screen is its code, caption, whether it selects projects or vendors, its
// switches, and the report it runs; a report is a shell::ReportDescription
// plus a body that draws the whole run into the page document:
//
//     const SelectionReport& statementReport()
//     {
//         static const SelectionReport report =
//             a4Report("支払明細書", print::Portrait, &writeStatements);
//         return report;
//     }
//     const ReportScreenSpec& statementScreen()
//     {
//         static const ReportScreenSpec spec =
//             selectionScreen("KJP0040", u"支払明細書  【 A4用紙 】", SelectionKind::Vendor, statementReport());
//         return spec;
//     }
//     TAKUCHO_REPORT_SCREEN(KJP0040, statementScreen);
//
// The body gets the run's year, month, mode and codes; it returns false when
// it drew nothing (the run then shows MSG0070).
#pragma once

#include "reports/document/report_values.h"
#include "reports/frame/report_screen.h"
#include "shell/report_run.h"

#include <QList>

#include <functional>

namespace print {
class PageDocument;
}

namespace reports::payments {

enum class SelectionKind {
    Project,  // pfgKoji: KOJI_MST by KOJICD, the year box, the project picker
    Vendor,   // pfgGyos: GYOS_MST by GYOSCD, the vendor search dialog
};

// What a run takes from the screen.
struct SelectionRun {
    int year = 0;       // cnbNendo (project screens)
    Month month;        // cdtYM
    bool batch = true;  // 一括出力; else 個別出力
    // 個別出力: the code column's values of rows 0 to 9 in grid order, the
    // rows whose value is 0 (empty or not a number) left out.
    QList<double> codes;
    int method = 0;  // 計算方式 where the screen has one: 0 当初対比, 1 修正対比
};
SelectionRun selectionRun(const ReportConditions& conditions);

// Draws the run into the document (started by the run); false: nothing drawn.
using SelectionBody = std::function<bool(const SelectionRun& run, print::PageDocument& vp)>;

struct SelectionReport {
    shell::ReportDescription description;  // preview caption, paper, orientation, border
    SelectionBody body;
    // The preview window's caption when it depends on the run; none: the
    // description's.
    std::function<QString(const SelectionRun& run)> previewCaption;
};

// The report of an A4 screen: its preview caption, the paper question's
// "Ａ４用紙", portrait or landscape, TableBorder 1 at the start.
SelectionReport a4Report(const QString& previewCaption, print::OrientationCodes orientation, SelectionBody body,
                         std::function<QString(const SelectionRun& run)> runCaption = {});

// Switches of one selection screen, one behaviour each.
struct SelectionSwitches {
    bool gridCheckedFirst = false;  // the grid checked before the paper question
    bool keepsMode = false;         // 個別出力 stays after a run
    bool searchOffInBoxes = false;  // 検索 off while the year or month box has the focus
    bool namesMissingBox = false;   // MSG0010 at a run names "年度" / "指定年月"
};

// Where the boxes' frames, the options and the buttons stand, in twips. A
// vendor screen has no year: its month frame stands in the year's place.
struct SelectionPlaces {
    widgets::Place yearFrame{575, 240, 2220, 795};    // cfrNendo
    widgets::Place monthFrame{2835, 240, 2220, 795};  // cfrYM
    widgets::Place allCodes{575, 1215, 5000, 330};    // optSelect(0)
    widgets::Place someCodes{575, 1620, 5000, 330};   // optSelect(1)
    widgets::Place preview{2115, 5655, 1200, 735};
    widgets::Place print{3375, 5655, 1095, 735};
    widgets::Place search{4515, 5655, 1095, 735};
    widgets::Place close{5655, 5655, 1095, 735};
};

// The screen of a selection report.
ReportScreenSpec selectionScreen(const char* code, const char16_t* caption, SelectionKind kind,
                                 const SelectionReport& report, SelectionSwitches switches = {},
                                 const SelectionPlaces& places = {});

}  // namespace reports::payments
