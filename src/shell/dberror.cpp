#include "shell/dberror.h"

#include "platform/db/db.h"
#include "shell/shared.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace shell {

namespace {

// What to look at when the data file is not this program's: where it was
// named, Takucho.ini or the data-path change while it lasts.
QString checkDataPath(const QString& settingsAdvice)
{
    if (shared().DataPathChanged)
        return QStringLiteral("データパス変更で選んだデータ ファイル（%1）を確認してください。")
            .arg(QDir::toNativeSeparators(DatabasePath()));
    return settingsAdvice;
}

QString explanation(int code, const QString& text)
{
    static const QRegularExpression missing(QStringLiteral("^no such (table|column): *(\\S+)"));
    if (db::isWriteFailure(code))
        return QStringLiteral("データ ファイルへの書き込みに失敗しました。何も保存していません。\n"
                              "ネットワークやディスクの状態を確認してから、もう一度実行してください。");
    // The engine reports a read the system failed as damage too: the file's
    // own check says which it was.
    switch (db::checkedFailure(code, DatabasePath())) {
    case db::Failure::FileReplaced:
        // Told only when running the work once more on the new file failed too.
        return QStringLiteral("データ ファイルが、ほかのコンピューターのデータ最適化で置き換えられました。\n"
                              "入力した内容は画面に残っています。もう一度実行してください。");
    case db::Failure::ChangedSince:
        return QStringLiteral("ほかのユーザーがデータを更新しました。\n"
                              "この画面を閉じて、開き直してから入力し直してください。");
    case db::Failure::Busy:
        // Nobody writes now: the lock that stopped the run is a reader's (a
        // list or a report on another computer), which a save waits out but
        // a restore or a compaction, which need the file alone, cannot.
        if (db::writeLockFree(DatabasePath()))
            return QStringLiteral("ほかのコンピューターがデータを使用中（一覧や帳票の表示・印刷など）のため、"
                                  "処理できませんでした。\n"
                                  "ほかのコンピューターの作業が終わってから、もう一度実行してください。");
        [[fallthrough]];
    case db::Failure::Locked:
        return QStringLiteral("ほかのユーザーがデータを保存中か最適化中のため、処理できませんでした。\n"
                              "しばらく待ってから、もう一度実行してください。");
    case db::Failure::ReadOnly:
        return QStringLiteral("データ ファイルが読み取り専用のため、保存できません。\n"
                              "データ ファイルとデータ フォルダの書き込み権限を確認してください。");
    case db::Failure::NotADatabase:
        return QStringLiteral("データ ファイルが空か、このプログラムのデータベースではありません。\n")
               + checkDataPath(QStringLiteral(
                   "データ フォルダの設定（Takucho.ini の DataPath）とデータ ファイルを確認してください。"));
    case db::Failure::Corrupt:
        return QStringLiteral("データ ファイルが壊れています。\n"
                              "ほかのユーザーの作業を止めて、バックアップから戻してください。");
    case db::Failure::ReadFailed:
        return QStringLiteral(
            "データ ファイルを読み取れませんでした（データ フォルダのディスクかネットワークの一時的な不調です）。\n"
            "ファイルを調べましたが、壊れてはいません。この処理では何も変えていません。\n"
            "もう一度実行してください。");
    case db::Failure::DiskFull:
        // The journal and the pages of a save go beside the database.
        return QStringLiteral("ディスクがいっぱいのため、保存できませんでした。何も保存していません。\n"
                              "いっぱいになったのは、データ フォルダ「%1」のあるディスクです。\n"
                              "そのディスクに空きを作ってから、もう一度実行してください。")
            .arg(QDir::toNativeSeparators(QFileInfo(DatabasePath()).absolutePath()));
    case db::Failure::Io:
        return QStringLiteral("データ ファイルの読み書きに失敗しました。\n"
                              "ネットワークやディスクの状態を確認してから、もう一度実行してください。");
    case db::Failure::CantOpen:
        return QStringLiteral("データ ファイルを開けません。\n"
                              "データ フォルダの場所と、その書き込み権限を確認してください。");
    case db::Failure::Constraint:
        return QStringLiteral("同じコードのデータが既にあるか、必ず入れる項目が空のため、保存できませんでした。");
    case db::Failure::BadValue: return QStringLiteral("保存できない値が含まれています。入力を確認してください。");
    case db::Failure::NoMemory:
        return QStringLiteral("メモリが足りません。ほかのプログラムを閉じてから、もう一度実行してください。");
    case db::Failure::ParamCount:
        return QStringLiteral("プログラムの内部エラーです（値の数が SQL と合いません）。\n"
                              "この画面の名前と操作を控えて、サポートに連絡してください。");
    case db::Failure::Statement:
        if (const auto m = missing.match(text); m.hasMatch())
            return (m.captured(1) == QLatin1String("table") ? QStringLiteral("データ ファイルに表 %1 がありません。")
                                                            : QStringLiteral("データ ファイルに項目 %1 がありません。"))
                       .arg(m.captured(2))
                   + QStringLiteral("\nこのプログラムのデータベースでないか、版が違います。")
                   + checkDataPath(
                       QStringLiteral("データ フォルダの設定（Takucho.ini の DataPath）を確認してください。"));
        return QStringLiteral("データベースの処理でエラーが起きました。\n"
                              "この画面の名前と操作を控えて、サポートに連絡してください。");
    case db::Failure::None:
    case db::Failure::Other: break;
    }
    return QStringLiteral("データベースの処理でエラーが起きました。");
}

}  // namespace

QString ErrorText(int engineCode, const QString& engineText)
{
    // This program's own messages say what happened already.
    if (db::failureOf(engineCode) == db::Failure::None)
        return engineText;
    const QString what = explanation(engineCode, engineText);
    // The engine's own sentence is English: its extended code is what a
    // technician looks up.
    return QStringLiteral("%1\n\n（詳細: データベースのエラー番号 %2）").arg(what).arg(engineCode);
}

QString PlainErrorText(int engineCode, const QString& engineText)
{
    return db::failureOf(engineCode) == db::Failure::None ? engineText : explanation(engineCode, engineText);
}

bool IsDiskFull(int engineCode) { return db::failureOf(engineCode) == db::Failure::DiskFull; }

bool IsDiskFull(const std::exception& e)
{
    const auto* dbError = dynamic_cast<const db::Error*>(&e);
    return dbError && (dbError->diskFull() || IsDiskFull(dbError->engineCode()));
}

QString DiskFullText(const QString& doing, const QString& folder, qint64 needed, const QString& unchanged)
{
    const QString room
        = needed < 0 ? QStringLiteral("そのディスクに空きを作ってから、もう一度実行してください。")
                     : QStringLiteral("そのディスクに %1 以上の空きを作ってから、もう一度実行してください。")
                           .arg(QLocale(QLocale::Japanese)
                                    .formattedDataSize(needed, 1, QLocale::DataSizeTraditionalFormat));
    return QStringLiteral("ディスクがいっぱいのため、%1ができませんでした。\n"
                          "いっぱいになったのは、フォルダ「%2」のあるディスクです。\n%3\n\n%4")
        .arg(doing, QDir::toNativeSeparators(QDir::cleanPath(folder)), room, unchanged);
}

bool IsLockError(const std::exception& e)
{
    const auto* dbError = dynamic_cast<const db::Error*>(&e);
    return dbError && (dbError->failure() == db::Failure::Busy || dbError->failure() == db::Failure::Locked);
}

QString ErrorText(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return ErrorText(dbError->engineCode(), dbError->text());
    return QString::fromUtf8(e.what());
}

}  // namespace shell
