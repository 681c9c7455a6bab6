// KJM0011 工事名出力: the conditions of the project list print (year, code
// range, a part of the short name asked in the year box) and its run, to
// the preview window or straight to the printer.
#pragma once

#include "platform/widgets/function_keys.h"
#include "projects/project_list_print.h"

class QLabel;
class QPushButton;

namespace widgets {
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace projects {

class KJM0011 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KJM0011(QWidget* parent = nullptr);

    // PrintProjectList: previews, or prints after the paper question.
    void PrintProjectList(bool preview);
    // The range the boxes give (the end raised to the start when below it).
    ProjectPrintRange range();
    const QString& nameSearchText() const { return nameSearchText_; }

    QLabel* Label1;
    widgets::ImFrame3D* ImFrame;
    widgets::ImNumber* cnbYear;
    QLabel* lblYearNote;
    QLabel* lblCodeNote;
    widgets::ImNumber* cnbStart;
    widgets::ImNumber* cnbEnd;
    QPushButton* CmdPrev;
    QPushButton* CmdESC;

private:
    void yearKey(widgets::KeyArgs* key);

    QString nameSearchText_;
};

}  // namespace projects
