// The version box frmAbout: the program's title, version and notice, and a
// button that starts the desktop's system-information program.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace shell {

// The program's version numbers, as the version box shows them.
struct ProgramVersion {
    int major = 3;
    int minor = 52;
    int revision = 0;
};
ProgramVersion programVersion();
QString applicationTitle();  // "匠帳"
// "ﾊﾞｰｼﾞｮﾝ " + major.minor.revision, decimal, without leading zeros.
QString versionText(const ProgramVersion& version);
// The notice shown under the rule.
QString versionComments();

inline const QString kNoSystemInfoText = QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません");

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Where the system-information program is looked for; the PATH when empty.
    void setSystemInfoSearchPaths(const QStringList& paths) { searchPaths_ = paths; }

    // cmdSysInfo: starts the program, or says plainly that there is none.
    void StartSysInfo();

private:
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblDisclaimer_;
    QPushButton* cmdOK_;
    QPushButton* cmdSysInfo_;
    QStringList searchPaths_;
};

}  // namespace shell
