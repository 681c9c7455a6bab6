#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

TEST(Cp932, RoundTripsJapaneseAndExtensions)
{
    const QString text = QStringLiteral("匠帳ABC①㈱～ｱｲｳ");
    bool ok = false;
    const QByteArray bytes = cp932::encode(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes.left(4), QByteArray("\x8F\xA0\x92\xA0", 4));
    EXPECT_EQ(cp932::decode(bytes, &ok), text);
    EXPECT_TRUE(ok);
}

TEST(Cp932, ByteLengthCountsDoubleBytesAsTwo)
{
    struct Case { QString text; int bytes; } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("工事"), 4},
        {QStringLiteral("ｺｳｼﾞ"), 4},
        {QStringLiteral("A工ｱ"), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::byteLength(c.text), c.bytes) << c.text.toStdString();
}

TEST(Cp932, FlagsCharactersWithoutAForm)
{
    EXPECT_FALSE(cp932::isEncodable(QStringLiteral("a😀b")));
    EXPECT_FALSE(cp932::isEncodable(QStringLiteral("한")));
    bool ok = true;
    EXPECT_EQ(cp932::encode(QStringLiteral("a😀b"), &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
}

TEST(Cp932, FlagsBytesThatAreNotCodePage932)
{
    bool ok = true;
    const QString text = cp932::decode(QByteArray("a\x81", 2), &ok);  // cut lead byte
    EXPECT_FALSE(ok);
    EXPECT_EQ(text.left(1), QStringLiteral("a"));
}

TEST(Cp932, FilesRoundTripAndRefuseUnencodableText)
{
    testing_support::DataFolder folder;
    const QString path = folder.file(QStringLiteral("t.txt"));
    ASSERT_TRUE(cp932::writeFile(path, cp932::toCrLf(QStringLiteral("工事\n台帳\n"))));
    QString back;
    ASSERT_TRUE(cp932::readFile(path, back));
    EXPECT_EQ(back, QStringLiteral("工事\r\n台帳\r\n"));

    QString error;
    EXPECT_FALSE(cp932::writeFile(path, QStringLiteral("😀"), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(cp932::readFile(path, back));
    EXPECT_EQ(back, QStringLiteral("工事\r\n台帳\r\n")) << "a refused write leaves the old file";
    EXPECT_FALSE(cp932::readFile(folder.file(QStringLiteral("missing.txt")), back, &error));
}
