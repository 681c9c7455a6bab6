// The three screens of one path box: KJD0050 "データパス変更" points the
// program at another database until it ends; KJD0020 "データ・バックアップ"
// copies the database file to a path, KJD0030 "データ・リストア" puts a copy
// back in its place. F4 参照 chooses the path, F7 実行 runs, F12 終了 closes.
#pragma once

#include "platform/widgets/function_keys.h"

class QPushButton;

namespace widgets {
class ImFrame3D;
class ImText;
}  // namespace widgets

namespace maintenance {

// The save-form file dialog of the three screens: it starts in the export
// folder on the current database file name, shows "実行可能ﾌｧｲﾙ (*.MDB)"
// (matched without regard to case) and does not ask before an existing
// file. Returns the chosen path, "" when cancelled.
QString chooseDatabaseFile(QWidget* owner);

class PathScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    // `item` names the path box: its caption and MSG0010's parameter.
    PathScreen(const char* code, const QString& caption, const QString& item, QWidget* parent = nullptr);

    void browse();  // F4
    void run();     // F7

    widgets::ImFrame3D* cfrPath = nullptr;
    widgets::ImText* ctxBackup = nullptr;
    QPushButton* CmdF4 = nullptr;
    QPushButton* CmdF7 = nullptr;
    QPushButton* CmdF12 = nullptr;

protected:
    // The screen's own work on the path the box names; the screen then
    // closes unless it returns false.
    virtual bool runWith(const QString& path) = 0;
    const QString& item() const { return item_; }

private:
    QString item_;
};

class KJD0050 : public PathScreen {
    Q_OBJECT
public:
    explicit KJD0050(QWidget* parent = nullptr);

protected:
    bool runWith(const QString& path) override;
};

class KJD0020 : public PathScreen {
    Q_OBJECT
public:
    explicit KJD0020(QWidget* parent = nullptr);

protected:
    bool runWith(const QString& path) override;
};

class KJD0030 : public PathScreen {
    Q_OBJECT
public:
    explicit KJD0030(QWidget* parent = nullptr);

protected:
    bool runWith(const QString& path) override;
};

}  // namespace maintenance
