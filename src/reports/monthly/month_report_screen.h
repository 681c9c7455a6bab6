// The single-input report screen of the monthly payment reports: one month
// box (or, for the bills, a start and an end date), プレビュー, 印刷 (F7) and
// 終了 (F12). A screen is its description: caption, window height, paper,
// the condition it takes and the report it runs. The one screen with more
// conditions (the summary by method) adds its controls to conditionArea()
// and its choice to the condition.
#pragma once

#include "platform/widgets/function_keys.h"
#include "reports/monthly/list_printer.h"

#include <QDate>

class QPushButton;

namespace widgets {
class ImDate;
class ImFrame3D;
}  // namespace widgets

namespace reports::monthly {

// What a run takes from the screen.
struct ReportCondition {
    Month month;      // the month box's month
    QDate from, to;   // the two date boxes
    int choice = 0;   // a screen's own option
};

using ReportFunction = ListRun (*)(const ReportCondition& condition, const DocumentSource& document,
                                   const Clock& clock);

enum class ConditionInput {
    Month,       // cdtYM "yyyy/mm", the remembered month at load
    DateRange,   // cdtYMStart / cdtYMEnd "yyyy/mm/dd": today and today + 183 days
};

struct MonthScreenSpec {
    const char* code;                  // "KJP0010"
    const char16_t* caption;           // "業者別支払一覧表  【 A4用紙 】"
    const char16_t* previewCaption;    // the preview window's caption, "業者別支払一覧表"
    qint16 paperCode;                  // PaperCode: 1 A4, 2 B4
    const char16_t* paperName;         // the paper question's parameter, "Ａ４用紙"
    ReportFunction report;
    int heightTwips = 4000;
    ConditionInput input = ConditionInput::Month;
    bool upConsumed = false;           // Up in the month box does nothing
};

// The month the screen opens on: the remembered one, or this month when
// none is remembered or the constants row cannot be read.
QString savedMonthText();

class MonthReportScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit MonthReportScreen(const MonthScreenSpec& spec, QWidget* parent = nullptr);

    const MonthScreenSpec& spec() const { return spec_; }
    // プレビュー and 印刷 as their buttons run them.
    void preview();
    void printOut();

    widgets::ImFrame3D* cfrYM = nullptr;
    widgets::ImDate* cdtYM = nullptr;        // Month screens
    widgets::ImDate* cdtYMStart = nullptr;   // DateRange screens
    widgets::ImDate* cdtYMEnd = nullptr;
    QPushButton* CmdPrev = nullptr;
    QPushButton* CmdF7 = nullptr;
    QPushButton* CmdF12 = nullptr;

protected:
    // The condition of a run; a screen with an option of its own adds it.
    virtual ReportCondition condition() const;
    // Where a screen puts controls of its own, above the buttons.
    QWidget* conditionArea() const { return area_; }

private:
    bool monthMissing() const;
    void monthKey(widgets::KeyArgs* key);
    void run(bool preview);
    QWidget* firstInput() const;

    const MonthScreenSpec& spec_;
    QWidget* area_ = nullptr;
};

}  // namespace reports::monthly
