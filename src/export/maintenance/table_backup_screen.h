// KJD0040 "ﾊﾞｯｸｱｯﾌﾟ/ﾘｽﾄｱ": the table backup and restore as CSV files. A
// folder box, the grid of the 22 tables (ticked, label, file name) and three
// plain buttons; no function keys.
#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace widgets {
class Grid;
class ImText;
struct KeyArgs;
}  // namespace widgets

namespace maintenance {

struct TableFile;

class KJD0040 : public QWidget {
    Q_OBJECT
public:
    explicit KJD0040(QWidget* parent = nullptr);

    void choosePath();  // 場所指定
    void backup();      // 書き出し (バックアップ)
    void restore();     // 読み込み (リストア)

    // The ticked rows as the runs take them: folder box text + file name.
    QList<TableFile> tickedFiles() const;
    // False after MSG0010 on the first ticked row without a file name.
    bool everyTickedFileNamed();

    widgets::ImText* ctxBackup = nullptr;
    QPushButton* cmdPath = nullptr;
    widgets::Grid* PfgFile = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    static constexpr int TickCol = 0;
    static constexpr int LabelCol = 1;
    static constexpr int FileCol = 2;

private:
    void buildGrid();
    void folderKey(widgets::KeyArgs* key);
    void gridKey(widgets::KeyArgs* key);
};

}  // namespace maintenance
