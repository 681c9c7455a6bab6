// Fills ZIP_MST of a fresh database from the json folder of the postal-code
// package (tools/fetch-zip.sh fetches it at set-up; nothing here touches the
// network).
#include "zipload/zipdata.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: takucho-zipload DATABASE JSON_FOLDER\n");
        return 2;
    }
    const QString database = QFile::decodeName(argv[1]);
    const QString folder = QFile::decodeName(argv[2]);
    QElapsedTimer timer;
    timer.start();

    zipload::ZipTable table;
    QString error;
    if (!table.addFolder(folder, &error) || !zipload::writeZipMst(database, table, &error)) {
        std::fprintf(stderr, "takucho-zipload: %s\nZIP_MST was not written.\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("takucho-zipload: %zu postal codes (%d records, data %s) written to ZIP_MST in %lld ms\n",
                table.rows().size(), table.recordsRead(),
                table.dataVersion().isEmpty() ? "of unknown version" : table.dataVersion().toLocal8Bit().constData(),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
