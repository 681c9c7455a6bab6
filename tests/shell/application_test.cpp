// The application object behind every screen: an error that escapes an
// event handler is shown in the "エラー" box and the program goes on, and a
// date box's refusal speaks through the message catalogue.
#include "shell/application.h"

#include "platform/db/db.h"
#include "platform/widgets/inputbox.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace {

// A handler that lets a database error escape, as a screen without its own
// error box would.
class Careless : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        ++keys;
        throw db::Error(QStringLiteral("database is locked"), SQLITE_BUSY);
    }
};

TEST(Application, AnErrorThatEscapesAnEventHandlerIsShownAndTheProgramGoesOn)
{
    ASSERT_NE(qobject_cast<shell::Application*>(qApp), nullptr);
    shell::MessageRecorder boxes;
    Careless w;
    w.show();
    QTest::keyClick(&w, Qt::Key_A);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.startsWith(u"ほかのユーザーがデータを保存中"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: データベースのエラー番号 5）"_qs)) << boxes.last().text.toStdString();
    // The window and the program are still there for the next key.
    QTest::keyClick(&w, Qt::Key_B);
    EXPECT_EQ(w.keys, 2);
    EXPECT_EQ(boxes.boxes().size(), 2);
}

TEST(Application, ADateBoxRefusesWithTheCataloguesMessageNamingItself)
{
    shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
    shell::MessageRecorder boxes;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new widgets::ImDate;
    date->setFormat(QStringLiteral("yyyy/mm/dd"));
    date->setCaption(QStringLiteral("着工年月日"));
    layout->addWidget(date);
    window.show();
    date->setFocus();
    date->setText(QString());
    QTest::keyClicks(date, QStringLiteral("20260230"));
    QTest::keyClick(date, Qt::Key_Tab);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0100"), QStringLiteral("着工年月日")));
    EXPECT_EQ(boxes.last().text, u"着工年月日が正しくありません。"_qs);
    shell::setProgramFolder(QString());
}

}  // namespace
