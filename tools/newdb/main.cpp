// Writes a fresh, empty business database from the schema and shipped rows
// kept as SQL in data/. Every new data folder, and every test, starts from it.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Reads in binary mode so the SQL reaches SQLite byte for byte. An empty file gives an empty text
// and true.
static bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: takucho-newdb OUT.MDB FILE.sql...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".new";
    // A leftover from an interrupted run would be opened as an existing database, and the scripts
    // would then run on top of its tables.
    std::remove(tmp.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "takucho-newdb: cannot create %s: %s\n", tmp.c_str(), sqlite3_errmsg(db));
        // SQLite can hand back a handle even when opening fails; it is closed only after its
        // message has been read.
        sqlite3_close(db);
        return 1;
    }
    char* err = nullptr;
    // One transaction spans all the SQL files, so they must not begin or commit their own.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, &err) == SQLITE_OK;
    for (int i = 2; ok && i < argc; ++i) {
        std::string sql;
        if (!readFile(argv[i], sql)) {
            std::fprintf(stderr, "takucho-newdb: cannot read %s\n", argv[i]);
            ok = false;
            break;
        }
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "takucho-newdb: %s: %s\n", argv[i], err ? err : "error");
            ok = false;
        }
    }
    if (ok)
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok && err)
        sqlite3_free(err);
    // Closing also rolls back a transaction left open by a failure, and it comes before the rename
    // so the finished file is moved with no connection on it.
    sqlite3_close(db);
    if (!ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "takucho-newdb: %s not written\n", out.c_str());
        return 1;
    }
    return 0;
}
