#include "shell/dberror.h"

#include "platform/db/db.h"
#include "shell/shared.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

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
    switch (code) {
    case SQLITE_READONLY_DBMOVED:
        // Told only when running the work once more on the new file failed too.
        return QStringLiteral("データ ファイルが、ほかのコンピューターのデータ最適化で置き換えられました。\n"
                              "入力した内容は画面に残っています。もう一度実行してください。");
    case SQLITE_BUSY_SNAPSHOT:
        return QStringLiteral("ほかのユーザーがデータを更新しました。\n"
                              "この画面を閉じて、開き直してから入力し直してください。");
    default: break;
    }
    static const QRegularExpression missing(QStringLiteral("^no such (table|column): *(\\S+)"));
    switch (code & 0xFF) {
    case SQLITE_BUSY:
        // Nobody writes now: the lock that stopped the run is a reader's (a
        // list or a report on another computer), which a save waits out but
        // a restore or a compaction, which need the file alone, cannot.
        if (db::WriteLockFree(DatabasePath()))
            return QStringLiteral("ほかのコンピューターがデータを使用中（一覧や帳票の表示・印刷など）のため、"
                                  "処理できませんでした。\n"
                                  "ほかのコンピューターの作業が終わってから、もう一度実行してください。");
        [[fallthrough]];
    case SQLITE_LOCKED:
        return QStringLiteral("ほかのユーザーがデータを保存中か最適化中のため、処理できませんでした。\n"
                              "しばらく待ってから、もう一度実行してください。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("データ ファイルが読み取り専用のため、保存できません。\n"
                              "データ ファイルとデータ フォルダの書き込み権限を確認してください。");
    case SQLITE_NOTADB:
    case SQLITE_EMPTY:
    case SQLITE_FORMAT:
        return QStringLiteral("データ ファイルが空か、このプログラムのデータベースではありません。\n")
               + checkDataPath(QStringLiteral(
                   "データ フォルダの設定（Takucho.ini の DataPath）とデータ ファイルを確認してください。"));
    case SQLITE_CORRUPT:
        return QStringLiteral("データ ファイルが壊れています。\n"
                              "ほかのユーザーの作業を止めて、バックアップから戻してください。");
    case SQLITE_FULL:
        return QStringLiteral("ディスクがいっぱいのため、保存できませんでした。\n"
                              "ディスクの空きを作ってから、もう一度実行してください。");
    case SQLITE_IOERR:
        return QStringLiteral("データ ファイルの読み書きに失敗しました。\n"
                              "ネットワークやディスクの状態を確認してから、もう一度実行してください。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("データ ファイルを開けません。\n"
                              "データ フォルダの場所と、その書き込み権限を確認してください。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("同じコードのデータが既にあるか、必ず入れる項目が空のため、保存できませんでした。");
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH: return QStringLiteral("保存できない値が含まれています。入力を確認してください。");
    case SQLITE_NOMEM:
        return QStringLiteral("メモリが足りません。ほかのプログラムを閉じてから、もう一度実行してください。");
    case SQLITE_RANGE:
        return QStringLiteral("プログラムの内部エラーです（値の数が SQL と合いません）。\n"
                              "この画面の名前と操作を控えて、サポートに連絡してください。");
    case SQLITE_ERROR:
        if (const auto m = missing.match(text); m.hasMatch())
            return (m.captured(1) == QLatin1String("table") ? QStringLiteral("データ ファイルに表 %1 がありません。")
                                                            : QStringLiteral("データ ファイルに項目 %1 がありません。"))
                       .arg(m.captured(2))
                   + QStringLiteral("\nこのプログラムのデータベースでないか、版が違います。")
                   + checkDataPath(
                       QStringLiteral("データ フォルダの設定（Takucho.ini の DataPath）を確認してください。"));
        return QStringLiteral("データベースの処理でエラーが起きました。\n"
                              "この画面の名前と操作を控えて、サポートに連絡してください。");
    default: return QStringLiteral("データベースの処理でエラーが起きました。");
    }
}

}  // namespace

QString ErrorText(int engineCode, const QString& engineText)
{
    // This program's own messages say what happened already.
    if (engineCode == 0)
        return engineText;
    const QString what = explanation(engineCode, engineText);
    return QStringLiteral("%1\n\n（詳細: %2）").arg(what, engineText);
}

QString PlainErrorText(int engineCode, const QString& engineText)
{
    return engineCode == 0 ? engineText : explanation(engineCode, engineText);
}

bool IsDiskFull(int engineCode) { return (engineCode & 0xFF) == SQLITE_FULL; }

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
    if (!dbError || dbError->engineCode() == SQLITE_BUSY_SNAPSHOT)
        return false;
    const int code = dbError->engineCode() & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString ErrorText(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return ErrorText(dbError->engineCode(), dbError->text());
    return QString::fromUtf8(e.what());
}

}  // namespace shell
