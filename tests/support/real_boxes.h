// Message boxes answered as the user answers them: each box the program
// asks for is shown as the program shows it (shell::execMessageBox, its
// captions, its default and Esc buttons), grabbed to a PNG in the test's
// folder, then answered by a key or a click on the button of a caption,
// in the order queued; the window under it is active again afterwards, as
// the window manager makes it. A box with no answer queued fails the test
// and is closed by Esc.
#pragma once

#include "shell/messages.h"
#include "support/drawn_text.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <variant>

namespace testing_support {

class RealBoxes {
public:
    explicit RealBoxes(QString shotName = QStringLiteral("box"))
        : shotName_(std::move(shotName)),
          previous_(shell::setMessagePresenter([this](const shell::MessageBoxSpec& box) { return present(box); }))
    {}
    ~RealBoxes() { shell::setMessagePresenter(std::move(previous_)); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    // An answer as a case gives it: a key to the box, or its button's caption.
    using Answer = std::variant<Qt::Key, QString>;
    void queue(const Answer& answer) { answers_.append(answer); }
    void queueKey(Qt::Key key) { answers_.append(key); }
    void queueButton(const QString& caption) { answers_.append(caption); }

    const QList<shell::MessageBoxSpec>& boxes() const { return boxes_; }
    const QList<QStringList>& buttons() const { return buttons_; }  // each box's, left to right
    const QStringList& drawn() const { return drawn_; }              // each box's texts as it draws them
    const QStringList& texts() const { return texts_; }             // each box's text as it stood on the box
    // The captions of the other windows up while each box was.
    const QList<QStringList>& windowsUnder() const { return windowsUnder_; }
    void clear()
    {
        boxes_.clear();
        buttons_.clear();
        drawn_.clear();
        texts_.clear();
        windowsUnder_.clear();
    }

private:
    int present(const shell::MessageBoxSpec& box)
    {
        boxes_.append(box);
        if (answers_.isEmpty())
            ADD_FAILURE() << "a box with no answer: " << box.text.toStdString();
        const Answer answer = answers_.isEmpty() ? Answer(Qt::Key_Escape) : answers_.takeFirst();
        const QString shot = testFile(QStringLiteral("%1-%2.png").arg(shotName_).arg(boxes_.size()));
        QTimer::singleShot(0, [this, answer, shot] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) {
                ADD_FAILURE() << "no box is up";
                return;
            }
            buttons_.append(orderedCaptions(shown));
            drawn_.append(DrawnText::of(shown, QRegion(shown->rect()), QWidget::DrawChildren));
            const auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            texts_.append(label ? label->text() : shown->text());
            QStringList under;
            for (const QWidget* w : QApplication::topLevelWidgets())
                if (w != shown && w->isVisible())
                    under << w->windowTitle();
            windowsUnder_.append(under);
            shown->grab().save(shot);
            keepShot(shot);
            if (const auto* key = std::get_if<Qt::Key>(&answer)) {
                QTest::keyClick(shown, *key);
                return;
            }
            for (QAbstractButton* b : shown->buttons())
                if (b->text() == std::get<QString>(answer)) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << std::get<QString>(answer).toStdString();
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        const QPointer<QWidget> under = QApplication::activeWindow();
        const int answered = shell::execMessageBox(box);
        // As the window manager does: the window under the box is active again.
        if (under) {
            under->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(under.data()));
        }
        return answered;
    }

    // The buttons as they stand on the box, left to right.
    static QStringList orderedCaptions(QMessageBox* box)
    {
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        QStringList out;
        for (QAbstractButton* b : buttons)
            out << b->text();
        return out;
    }

    QString shotName_;
    shell::MessagePresenter previous_;
    QList<Answer> answers_;
    QList<shell::MessageBoxSpec> boxes_;
    QList<QStringList> buttons_;
    QStringList drawn_;
    QStringList texts_;
    QList<QStringList> windowsUnder_;
};

}  // namespace testing_support
