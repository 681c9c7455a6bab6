// KJM9999, the master list printer: one small window that previews or
// prints the list of any of the ten masters, narrowed to a range of codes.
// The menu chooses the list by its code (the listCode property), and the
// window takes the list's caption; a code that names no list prints nothing.
#pragma once

#include "platform/widgets/function_keys.h"

class QFrame;
class QLabel;
class QPushButton;

namespace widgets {
class ImFrame3D;
class ImText;
}  // namespace widgets

namespace masters {

class KJM9999 : public widgets::FunctionKeyForm {
    Q_OBJECT
    Q_PROPERTY(int listCode READ listCode WRITE setListCode)
public:
    explicit KJM9999(QWidget* parent = nullptr);

    int listCode() const { return listCode_; }
    void setListCode(int code);

    // プレビュー and 印刷: build the list the caption names, then show it in
    // the preview window (modal) or send it to the printer.
    void previewList();
    void printList();

    widgets::ImFrame3D* ImFrame3D1;
    QLabel* Label3;
    QFrame* Line1;
    widgets::ImText* ImStart;
    widgets::ImText* ImEnd;
    QPushButton* CmdPrev;
    QPushButton* CmdF7;
    QPushButton* CmdF12;

private:
    void buildList(bool preview);

    int listCode_ = 0;
};

}  // namespace masters
