// The application object behind every screen: an error that escapes an
// event handler is shown in the "エラー" box and the program goes on, and a
// box's refusal speaks through the message catalogue.
#include "shell/application.h"

#include "platform/db/db.h"
#include "platform/widgets/inputbox.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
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

// Every box's refusal names it through the one caption rule: the caption
// as the box or its frame shows it, without its layout blanks and its
// closing full stop.
TEST(Application, ABoxRefusesWithTheCataloguesMessageNamingItselfAsItsCaptionReads)
{
    shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
    shell::MessageRecorder boxes;
    const struct {
        const char* caption;
        bool inFrame;
        const char* kind;  // "date", "month", "number", "text"
        QString typed;     // pasted into a text box
        QString told;
    } cases[] = {
        {"着工年月日", false, "date", u"20260230"_qs, u"着工年月日が正しくありません。"_qs},
        {"完 成 月", false, "month", u"200413"_qs, u"完成月が正しくありません。"_qs},
        {"出力対象年月.", true, "month", u"202613"_qs, u"出力対象年月が正しくありません。"_qs},
        {"契 約 金", false, "number", u"1,0"_qs, u"契約金には数値を入力してください。"_qs},
        {"業  者  名", false, "text", u"山田\U0001F600"_qs,
         u"業者名には、シフトJISで表せない文字を除いて貼り付けました。"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* holder = &window;
        if (c.inFrame) {
            auto* frame = new widgets::ImFrame3D;
            frame->setCaption(QString::fromUtf8(c.caption));
            new QVBoxLayout(frame);
            layout->addWidget(frame);
            holder = frame;
        }
        widgets::ImBox* box = nullptr;
        const QString kind = QString::fromLatin1(c.kind);
        if (kind == u"number") {
            auto* number = new widgets::ImNumber;
            number->setRange(0, 99999999);
            box = number;
        } else if (kind == u"text") {
            box = new widgets::ImText;
        } else {
            auto* date = new widgets::ImDate;
            date->setFormat(kind == u"month" ? u"yyyy/mm"_qs : u"yyyy/mm/dd"_qs);
            box = date;
        }
        if (!c.inFrame)
            box->setCaption(QString::fromUtf8(c.caption));
        holder->layout()->addWidget(box);
        layout->addWidget(new QLineEdit);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        boxes.clear();
        if (kind == u"text") {
            QApplication::clipboard()->setText(c.typed);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().text, c.told);
    }
    shell::setProgramFolder(QString());
}

}  // namespace
