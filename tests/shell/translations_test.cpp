// Qt's own texts in Japanese from the system's translations, and English
// without a word where there are none.
#include "shell/translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

TEST(QtTranslations, StandardButtonsSpeakJapaneseWhereTheSystemHasTheTranslations)
{
    // A folder without translation files yields no translator, and the Cancel button keeps its
    // untranslated text.
    QTemporaryDir empty;
    EXPECT_EQ(shell::InstallQtTranslations(empty.path()), nullptr);
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        EXPECT_FALSE(box.button(QDialogButtonBox::Cancel)->text().contains("キャンセル"));
    }

    QTranslator* japanese = shell::InstallQtTranslations();
    // The rest needs the translator, so the test stops here without it.
    ASSERT_NE(japanese, nullptr) << "qt6-translations-l10n is not installed";
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        EXPECT_TRUE(box.button(QDialogButtonBox::Cancel)->text().contains("キャンセル"))
            << box.button(QDialogButtonBox::Cancel)->text().toStdString();
    }
    // The translator works for the whole application; left in place, it would change the button
    // texts later tests see.
    QCoreApplication::removeTranslator(japanese);
    delete japanese;
}
