// How a step's refusal names the programs that have the data folder open,
// and what a presence file that cannot be used is told by.
#include "shell/folder_gate.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

namespace sys = platform::system;

const QString kClose = QStringLiteral("そちらで匠帳を終了してから、もう一度実行してください。");
const QString kAway = QStringLiteral("電源を切ったコンピューターやネットワークから外れたコンピューターは、"
                                     "数分のあいだ開いたままに見えることがあります。");

// Another login on this computer, of the same user or another, is no other
// computer; a record without its user names the computer alone; a slot held
// with no computer in its record is counted, never named as an empty name.
TEST(OthersOpenText, NamesEachComputerWithItsUserAndAnotherCopyHereAsThisComputers)
{
    const QString here = shell::ComputerName();
    const auto nameless = [](qsizetype n, QList<sys::OpenProgram> named) {
        QList<sys::OpenProgram> others(n);
        others.append(named);
        return others;
    };
    const struct {
        const char* name;
        QList<sys::OpenProgram> others;
        QString text;
    } cases[] = {
        {"nobody named", {}, QStringLiteral("ほかのコンピューターで匠帳が開いています。") + kClose + kAway},
        {"with users",
         {{QStringLiteral("PC-2"), QStringLiteral("yamada")}, {QStringLiteral("PC-3"), QStringLiteral("佐藤")}},
         QStringLiteral("ほかのコンピューター（PC-2（yamada）、PC-3（佐藤））で匠帳が開いています。") + kClose + kAway},
        {"without a user",
         {{QStringLiteral("PC-2"), QString()}},
         QStringLiteral("ほかのコンピューター（PC-2）で匠帳が開いています。") + kClose + kAway},
        {"another login here",
         {{here, QStringLiteral("yamada")}},
         QStringLiteral("このコンピューターのほかの匠帳（yamada）が開いています。") + kClose},
        {"another copy here without a user",
         {{here, QString()}},
         QStringLiteral("このコンピューターのほかの匠帳が開いています。") + kClose},
        {"both",
         {{here, QStringLiteral("root")}, {QStringLiteral("PC-2"), QStringLiteral("yamada")}},
         QStringLiteral("ほかのコンピューター（PC-2（yamada））で匠帳が開いています。"
                        "このコンピューターのほかの匠帳（root）も開いています。")
             + kClose + kAway},
        {"every slot held without a name", nameless(64, {}),
         QStringLiteral("名前の読めない匠帳が 64 件開いています。") + kClose + kAway},
        {"a computer and slots without a name",
         nameless(63, {{QStringLiteral("PC-Z2"), QStringLiteral("zz")}}),
         QStringLiteral("ほかのコンピューター（PC-Z2（zz））で匠帳が開いています。"
                        "ほかに名前の読めない匠帳が 63 件開いています。")
             + kClose + kAway},
        {"another copy here and a slot with a user but no computer",
         nameless(0, {{here, QStringLiteral("root")}, {QStringLiteral(" "), QStringLiteral("yamada")}}),
         QStringLiteral("このコンピューターのほかの匠帳（root）が開いています。"
                        "ほかに名前の読めない匠帳が 1 件開いています。")
             + kClose + kAway},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::OthersOpenText(c.others), c.text);
    }
}

// What failed, on which file, and what makes it work: the mode and owner
// the file needs, or a share mounted with its locks.
TEST(PresenceFaultText, NamesTheFileTheCauseAndWhatToDo)
{
    const QString file = QStringLiteral("/mnt/takucho/DATA.MDB.users");
    const struct {
        sys::PresenceFault fault;
        QStringList says;
    } cases[] = {
        {{sys::PresenceFault::Call::Open, EACCES, file, 0, 0, 0660},
         {QStringLiteral("「/mnt/takucho/DATA.MDB.users」を開けません（書き込みの権限がありません）。"),
          QStringLiteral("同じ持ち主 root、グループ root、権限 0660 にしてください。")}},
        {{sys::PresenceFault::Call::Lock, ENOLCK, file, 0, 0, 0666},
         {QStringLiteral("「/mnt/takucho/DATA.MDB.users」にファイル ロックをかけられません"
                         "（この共有ではロックが使えません（エラー番号 %1））。")
              .arg(ENOLCK),
          QStringLiteral("nobrl を付けずに")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.error);
        const QString atStart = shell::CannotMarkText(c.fault);
        const QString refusal = shell::UncheckedText(c.fault);
        EXPECT_TRUE(atStart.startsWith(QStringLiteral("このコンピューターの匠帳が開いていることを、")))
            << atStart.toStdString();
        EXPECT_TRUE(
            refusal.startsWith(QStringLiteral("ほかのコンピューターで匠帳が開いているかどうかを確かめられない")))
            << refusal.toStdString();
        for (const QString& part : c.says) {
            EXPECT_TRUE(atStart.contains(part)) << atStart.toStdString() << "\n" << part.toStdString();
            EXPECT_TRUE(refusal.contains(part)) << refusal.toStdString() << "\n" << part.toStdString();
        }
    }
}

}  // namespace
