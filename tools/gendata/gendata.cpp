// Writes the generated rows straight through SQLite prepared statements in
// one transaction: half a million lines take a few seconds.
#include "gendata.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace gendata {

namespace {

// Carries a message out of fill and its helpers. generate catches it as a std::exception and hands
// the text to its caller, so nothing in between has to check results.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns the connection to the copy being filled. The Insert objects hold a reference to it, so it
// must outlive them; generate sees to that by declaring it outside fill.
class Db {
public:
    explicit Db(const QString& path)
    {
        // Without the create flag the file must exist already, which it does as generate copies
        // the template first.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
    }
    // When fill throws, the transaction is still open here, and closing the connection rolls it
    // back.
    ~Db() { sqlite3_close_v2(h_); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    // Reads the message of the connection's latest error, so it must be called before another
    // SQLite call replaces it.
    [[noreturn]] void fail() { throw Failure(sqlite3_errmsg(h_)); }
    sqlite3* h_ = nullptr;
};

// One INSERT, bound and stepped per row.
class Insert {
public:
    // Prepares the statement once for all its rows. Any statement with placeholders will do, and
    // fill also runs its updates of KOJI_MST through this class.
    Insert(Db& db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db.h_, sql, -1, &st_, nullptr) != SQLITE_OK)
            db.fail();
    }
    ~Insert() { sqlite3_finalize(st_); }
    // Binds the values by position, so their order and number must match the placeholders.
    // Bindings survive the reset, so a list that is too short would silently repeat the last
    // values of the row before.
    void row(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant& v : values) {
            ++i;
            switch (v.typeId()) {
            // An invalid QVariant is stored as NULL. fill uses this for dates that are not set,
            // such as the completion month of an open project.
            case QMetaType::UnknownType: sqlite3_bind_null(st_, i); break;
            case QMetaType::Int:
            case QMetaType::LongLong: sqlite3_bind_int64(st_, i, v.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(st_, i, v.toDouble()); break;
            // Dates are stored as ISO text such as 2019-04-01, which sorts in date order.
            case QMetaType::QDate: {
                const QByteArray t = v.toDate().toString(Qt::ISODate).toLatin1();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because t is gone
                // before the statement is stepped.
                sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (sqlite3_step(st_) != SQLITE_DONE)
            db_.fail();
        // A statement that has run takes new bindings only after a reset.
        sqlite3_reset(st_);
    }

private:
    Db& db_;
    sqlite3_stmt* st_ = nullptr;
};

// One seeded sequence. Each call moves it on, so adding, removing or reordering a call changes the
// values drawn after it. The distributions are left to the standard library, so another library
// may give other rows for the same seed.
class Random {
public:
    explicit Random(unsigned seed) : g_(seed) {}
    // Both ends are included, and lo must not be above hi. Callers that pass a size minus 1
    // therefore need a list that is not empty.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(g_); }
    // Takes the array by reference so that its length is known. An entry listed twice is drawn
    // twice as often.
    template <typename T, size_t N>
    const T& pick(const T (&list)[N])
    {
        return list[between(0, int(N) - 1)];
    }

private:
    std::mt19937 g_;
};

// Runs in step with kKana: the same index gives a name and its reading, as 山田 and ﾔﾏﾀﾞ at 0. Both
// have 20 entries, the number the index formulas in fill take the remainder by.
const char* const kSurnames[] = {"山田", "田中", "佐藤", "鈴木", "高橋", "伊藤", "渡辺", "中村", "小林", "加藤",
                                 "吉田", "山本", "松本", "井上", "木村", "林",   "清水", "山口", "森",   "池田"};
const char* const kKana[] = {"ﾔﾏﾀﾞ", "ﾀﾅｶ",  "ｻﾄｳ",  "ｽｽﾞｷ", "ﾀｶﾊｼ", "ｲﾄｳ", "ﾜﾀﾅﾍﾞ", "ﾅｶﾑﾗ",  "ｺﾊﾞﾔｼ", "ｶﾄｳ",
                             "ﾖｼﾀﾞ", "ﾔﾏﾓﾄ", "ﾏﾂﾓﾄ", "ｲﾉｳｴ", "ｷﾑﾗ",  "ﾊﾔｼ", "ｼﾐｽﾞ",  "ﾔﾏｸﾞﾁ", "ﾓﾘ",    "ｲｹﾀﾞ"};
const char* const kTrades[] = {"建設", "工業", "電気", "設備", "塗装", "商店", "組", "鉄筋", "左官", "産業"};
// An index plus 1 is the MITUCD of the work in MITU_MST. Invoice lines and orders take their text
// from here by that rule, so reordering the list changes names and codes together.
const char* const kWorks[] = {"仮設工事", "土工事",     "鉄筋工事", "型枠工事", "コンクリート", "鉄骨工事", "防水工事",
                              "屋根工事", "金属工事",   "左官工事", "建具工事", "ガラス工事",   "塗装工事", "内装工事",
                              "電気設備", "給排水設備", "空調設備", "外構工事", "解体工事",     "諸経費"};
const char* const kUnits[] = {"式", "m2", "m3", "人工", "本", "枚", "t", "台", "ｍ", "個"};
// Index plus 1 is the BASYOCD. A project takes its place name and its BASYOCD from the same i %
// 10, so the two agree.
const char* const kPlaces[] = {"本町", "中央", "緑が丘", "桜台", "東町", "西区", "南台", "北野", "若葉", "旭町"};
const char* const kBuildings[] = {"邸新築工事", "ビル改修", "倉庫新築", "店舗内装", "工場増築",
                                  "マンション", "事務所",   "集会所",   "保育園",   "診療所"};

// The financial accounts 1 to kAccounts, and the expense accounts among
// them that a line of 経費 may go to.
constexpr int kAccounts = 49;
// These are positions in the accounts table in fill, so moving an account there means changing
// this list. 19 and 20 are missing because they belong to major account 4, and 6 and 7 because the
// lines reach them without it.
constexpr int kExpenses[] = {9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                             31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};

// Months are counted from April, the start of the fiscal year: for 2020, index 0 is 2020-04-01, 9
// is 2021-01-01 and 12 is the April of the next year.
QDate monthStart(int firstYear, int index) { return QDate(firstYear, 4, 1).addMonths(index); }

// The n-th project of a year (from 0): year * 1000 + 1 to 999 as always, then
// the same numbers again with .01, .02 and on, the branch numbers a code's two
// decimals hold, so a large office stays within the codes the screens take.
constexpr int kProjectsPerYear = 999 * 100;
// For 2020, n = 0 gives 202000100 / 100 = 2020001, n = 998 gives 2020999 and n = 999 gives
// 2020001.01. The last n that fits, 99899, gives 2020999.99; one more would carry the branch
// number into the next whole code.
double projectCode(int year, int n)
{
    // Whole hundredths over 100: the same double as the code typed in.
    return double(qint64(year) * 100000 + (1 + n % 999) * 100 + n / 999) / 100.0;
}

// Empties the tables and writes master data, projects, invoices, deposits, estimates with orders,
// and completion groups, in that order, since later parts use the projects and vendors made
// before. Separate sequences seeded with seed to seed + 4 keep the draws of one part from shifting
// those of another. The options must have passed the checks in generate, as they are used as
// divisors and list sizes.
void fill(Db& db, const Options& o)
{
    Random r(o.seed);
    // What was added later draws from a sequence of its own, so the rows
    // drawn from r stay as they were.
    Random x(o.seed + 3);
    db.exec("BEGIN");
    for (const char* t : {"GYOS_MST", "KOJI_MST", "KKYA_MST", "SYAI_MST", "BUME_MST", "ZAIM_MST", "ZDAI_MST",
                          "MITU_MST", "BASY_MST", "KBUN_MST", "SEIK_HYO", "SIHA_HYO", "NYUK_HYO"}) {
        // A table name cannot be bound to a placeholder, so it is joined in; the names come from
        // the fixed list above.
        const QByteArray sql = QByteArray("DELETE FROM ") + t;
        db.exec(sql.constData());
    }

    {
        // The inner blocks finalize a statement as soon as its table is filled.
        Insert bume(db, "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (?, ?, ?, ?)");
        const char* const names[] = {"建築", "土木", "舗装", "管", "電気", "内装", "解体", "造園", "塗装"};
        const char* const ryaku[] = {"建", "土", "舗", "管", "電", "内", "解", "園", "塗"};
        for (int i = 0; i < 9; ++i)
            bume.row({i + 1, QString::fromUtf8(names[i]), QString::fromUtf8(ryaku[i]), i + 1});
        // Stands outside the run of 1 to 9 and is given to the projects marked admin below.
        bume.row({90, QString::fromUtf8("一般管理"), QString::fromUtf8("管"), 90});
    }
    // The major accounts the ledgers spread their amounts over, 1 to 7, and
    // the financial accounts under them: the expense accounts (経費, DAICD 7)
    // fall into the breakdown groups 1 to 9, groups 4 and 9 with more than
    // nine accounts each.
    {
        Insert zdai(db, "INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (?, ?)");
        const struct {
            int code;
            const char* name;
        } majors[] = {{1, "材料費"},   {2, "労務費"}, {3, "外注費"}, {4, "販売管理費"},
                      {5, "機械経費"}, {6, "設計費"}, {7, "経費"}};
        for (const auto& m : majors)
            zdai.row({m.code, QString::fromUtf8(m.name)});
    }
    {
        Insert zaim(db, "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE, KCode, HCode) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The position in this list plus 1 is the ZAIMCD, so the order carries meaning: kExpenses
        // and the account formula of the invoice lines count on it. Add new accounts at the end.
        const struct {
            const char* name;
            int major;
            const char* majorName;
            int group;
        } accounts[] = {
            {"材料費", 1, "材料費", 0},         {"労務費", 2, "労務費", 0},
            {"外注費", 3, "外注費", 0},         {"経費", 7, "経費", 1},
            {"機械損料", 5, "機械経費", 0},     {"運搬費", 7, "経費", 1},
            {"産廃処分", 7, "経費", 2},         {"設計料", 6, "設計費", 0},
            {"旅費交通費", 7, "経費", 1},       {"通信費", 7, "経費", 1},
            {"消耗品費", 7, "経費", 2},         {"水道光熱費", 7, "経費", 2},
            {"保険料", 7, "経費", 2},           {"租税公課", 7, "経費", 3},
            {"地代家賃", 7, "経費", 3},         {"事務用品費", 7, "経費", 3},
            {"修繕費", 7, "経費", 3},           {"雑費", 7, "経費", 3},
            {"販売促進費", 4, "販売管理費", 0}, {"広告宣伝費", 4, "販売管理費", 0},
            {"安全対策費", 7, "経費", 4},       {"警備費", 7, "経費", 4},
            {"仮設電気", 7, "経費", 4},         {"仮設水道", 7, "経費", 4},
            {"現場事務所", 7, "経費", 4},       {"駐車場代", 7, "経費", 4},
            {"交際費", 7, "経費", 4},           {"会議費", 7, "経費", 4},
            {"福利厚生費", 7, "経費", 4},       {"研修費", 7, "経費", 4},
            {"車両費", 7, "経費", 5},           {"燃料費", 7, "経費", 5},
            {"リース料", 7, "経費", 5},         {"支払手数料", 7, "経費", 6},
            {"諸会費", 7, "経費", 6},           {"広報費", 7, "経費", 7},
            {"図書費", 7, "経費", 7},           {"寄付金", 7, "経費", 8},
            {"補償費", 7, "経費", 9},           {"近隣対策費", 7, "経費", 9},
            {"清掃費", 7, "経費", 9},           {"写真費", 7, "経費", 9},
            {"測量費", 7, "経費", 9},           {"試験費", 7, "経費", 9},
            {"調査費", 7, "経費", 9},           {"申請費", 7, "経費", 9},
            {"検査費", 7, "経費", 9},           {"完成図書費", 7, "経費", 9},
            {"雑損失", 7, "経費", 9},
        };
        // Stops the build when the list and kAccounts no longer agree.
        static_assert(std::size(accounts) == kAccounts);
        for (int i = 0; i < int(std::size(accounts)); ++i)
            zaim.row({i + 1, QString::fromUtf8(accounts[i].name), accounts[i].major,
                      QString::fromUtf8(accounts[i].majorName), accounts[i].group, 500 + i, 600 + i});
    }
    {
        Insert basy(db, "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (?, ?)");
        for (int i = 0; i < 10; ++i)
            basy.row({i + 1, QString::fromUtf8(kPlaces[i]) + QString::fromUtf8("地区")});
    }
    {
        Insert kbun(db, "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (?, ?)");
        const char* const classes[] = {"個人", "法人", "官公庁", "不動産業", "その他"};
        for (int i = 0; i < 5; ++i)
            kbun.row({i + 1, QString::fromUtf8(classes[i])});
    }
    {
        Insert mitu(db, "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (?, ?, ?, ?)");
        // Five works share one major account: indexes 0 to 4 go to 1, and 15 to 19 go to 4.
        for (int i = 0; i < 20; ++i)
            mitu.row({i + 1, QString::fromUtf8(kWorks[i]), 1 + i / 5, QString::fromUtf8("直接工事費")});
    }
    {
        Insert syai(db,
                    "INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM, TEL, KKIN, SIKAKUCD) VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= 30; ++i) {
            // 7 and 20 have no common factor, so the first 20 people get 20 different surnames.
            // From 21 on the names repeat in full: 1 and 21 are both 中村太郎, told apart by their
            // code.
            const int s = (i * 7) % 20;
            // The code is text padded to four digits. Customers and projects build their
            // references to staff with the same format and stay within 1 to 30, so the codes
            // match.
            syai.row({QString::asprintf("%04d", i), QString::fromUtf8(kKana[s]),
                      QString::fromUtf8(kSurnames[s]) + QString::fromUtf8(i % 2 ? "太郎" : "花子"),
                      QStringLiteral("03-0000-%1").arg(i, 4, 10, QLatin1Char('0')), 0.0, 0});
        }
    }
    {
        Insert kkya(db, "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, SIMEBI, TANTOCD, TEL, BUNCD) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= o.customers; ++i) {
            const int s = i % 20;
            // The seven-digit text form is the one the projects use for KKYACD, so both places
            // must change together.
            kkya.row({QString::asprintf("%07d", i), QString::fromUtf8(kKana[s]),
                      QString::fromUtf8(kSurnames[s]) + QString::fromUtf8(i % 3 ? "不動産" : "商事"), 20 + i % 11,
                      QString::asprintf("%04d", 1 + i % 30),
                      QStringLiteral("06-1111-%1").arg(i % 10000, 4, 10, QLatin1Char('0')), 1 + i % 5});
        }
    }

    struct Vendor {
        int code;
        int payDay;
    };
    // Filled in code order, so the vendor at index vi has code vi + 1. The invoices and orders
    // below pick from this list.
    std::vector<Vendor> vendors;
    {
        Insert gyos(db, "INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME, POST, ADDRESS, TEL, MITUCD, "
                        "ZAIMCD, HOUHOU, SIHAKB, BANKNM, SITENNM, KAMOKU, KOUZANO, KOUZANM, UKENO, HARAIBI) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= o.vendors; ++i) {
            const int s = (i * 13) % 20;
            const QString name = QString::fromUtf8(kSurnames[s]) + QString::fromUtf8(kTrades[i % 10]);
            // Kept in the list as well, so that invoice lines and payment headers carry the same
            // HARAIBI as the vendor's master row.
            const int payDay = i % 4 == 0 ? 25 : 99;
            vendors.push_back({i, payDay});
            // The remainder is taken before 1000000 is added, so the postal code keeps seven
            // digits. The account number is cut to seven digits in the same way.
            gyos.row({i, QString::fromUtf8(kKana[s]), name, QString::fromUtf8("株式会社") + name,
                      QStringLiteral("%1").arg(1000000 + i * 37 % 9000000),
                      QString::fromUtf8("東京都") + QString::fromUtf8(kPlaces[i % 10]) + QString::number(i % 50 + 1)
                          + QString::fromUtf8("丁目"),
                      QStringLiteral("03-%1").arg(1000 + i % 9000), 1 + i % 20, 1 + i % 8, 1 + i % 2, 0,
                      QString::fromUtf8("みずほ銀行"), QString::fromUtf8(kPlaces[i % 10]) + QString::fromUtf8("支店"),
                      1, QString::asprintf("%07d", i * 91 % 10000000), QString::fromUtf8(kKana[s]), i % 1000, payDay});
        }
    }

    // Projects: an even share per fiscal year, numbered within it (projectCode).
    struct Project {
        double code;
        int year;
    };
    // Index 0 is the first fiscal year. The invoices, deposits, estimates and groups below all
    // find their projects here.
    std::vector<std::vector<Project>> byYear(o.years);
    {
        // Rounds up to the size of the fullest year: 10 projects over 3 years make 4, 3 and 3, and
        // (10 + 2) / 3 is 4. The check comes before any project is written, as a larger number
        // would make codes collide.
        if ((o.projects + o.years - 1) / o.years > kProjectsPerYear)
            throw Failure(qPrintable(QStringLiteral("at most %1 projects a year").arg(kProjectsPerYear)));
        Insert koji(db, "INSERT INTO KOJI_MST (KOJICD, NENDO, KANSEIYM, KOJINM, KOJINAME, KANKOJICD, BUCD, BASYOCD, "
                        "MENSEKI, KEISKB, UKEKB, KINGAKU, Tax, ZIKKOKIN, PC, KKYACD, Startym, Endym, TANTOCD, EIGYOCD, "
                        "KOUKI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < o.projects; ++i) {
            // Projects are dealt out in turn. With 5 years, i = 12 falls to the third year (y = 2)
            // as its third project (12 / 5 = 2, counted from 0).
            const int y = i % o.years;
            const int year = o.firstYear + y;
            const double code = projectCode(year, i / o.years);
            byYear[y].push_back({code, year});
            const QDate start = monthStart(year, r.between(0, 11));
            const QDate end = start.addMonths(r.between(2, 14));
            const double amount = double(r.between(30, 5000)) * 100000.0;
            const QString place = QString::fromUtf8(kPlaces[i % 10]);
            // Also true for i = 0, so there is at least one such project whatever the options are.
            const bool admin = i % 97 == 0;
            // The completion month is set when the end falls before the April after the last
            // generated year, and is NULL otherwise. For 2018 and 3 years, an end on 2021-03-01 is
            // stored and one on 2021-04-01 is not. left(5) shortens the building name alone, not
            // the place. KANKOJICD and the 80 percent in ZIKKOKIN are first values that later
            // parts overwrite, the second for estimated projects only.
            koji.row({code,
                      year,
                      end < QDate(o.firstYear + o.years, 4, 1) ? QVariant(QDate(end.year(), end.month(), 1))
                                                               : QVariant(),
                      place + QString::fromUtf8(kBuildings[i % 10]).left(5),
                      QString::fromUtf8(kSurnames[i % 20]) + QString::fromUtf8("様 ") + place
                          + QString::fromUtf8(kBuildings[i % 10]),
                      code,
                      admin ? 90 : 1 + i % 9,
                      1 + i % 10,
                      double(r.between(50, 3000)),
                      1 + i % 2,
                      1 + i % 2,
                      amount,
                      std::floor(amount * (start < QDate(2019, 10, 1) ? 8 : 10) / 100),
                      amount * 0.8,
                      0.0,
                      QString::asprintf("%07d", 1 + i % o.customers),
                      start,
                      end,
                      QString::asprintf("%04d", 1 + i % 30),
                      QString::asprintf("%04d", 1 + (i / 7) % 30),
                      QString::fromUtf8("%1ヶ月").arg(start.daysTo(end) / 30)});
        }
    }

    // Invoice lines: every month an even share, as slips of one vendor and
    // pay day with 5 to 40 lines. Vendor 1 bills every month. A vendor drawn
    // twice in a month adds to its slip (line numbers go on), and every slip
    // gets one payment header, as the slip screens keep them.
    Insert seik(
        db, "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, "
            "KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Prepared beside seik because the two tables are filled in turn, month by month.
    Insert siha(db, "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // What one vendor has billed in one month. No lines means no slip, and then no payment header
    // is written.
    struct Slip {
        int lines = 0;
        double total = 0;
    };
    const int months = o.years * 12;
    int written = 0;
    for (int m = 0; m < months && written < o.lines; ++m) {
        const QDate ymd = monthStart(o.firstYear, m);
        const int fiscal = m / 12;
        // Divides what is left by the months left, so the rounding evens out and the last month
        // takes the rest. 100 lines over 12 months make eight months of 8 and then four of 9.
        const int target = (o.lines - written) / (months - m);
        const int rate = ymd < QDate(2019, 10, 1) ? 8 : 10;
        // New for each month, so line numbers and totals start again.
        std::vector<Slip> slips(vendors.size());
        int inMonth = 0;
        bool first = true;
        while (inMonth < target) {
            // The first slip of a month goes to index 0, vendor 1, without a draw.
            const int vi = first ? 0 : r.between(0, int(vendors.size()) - 1);
            const Vendor& v = vendors[vi];
            Slip& slip = slips[vi];
            first = false;
            // Cuts the last slip so that the month ends exactly on its target.
            const int n = std::min(target - inMonth, r.between(5, 40));
            const auto& projects = byYear[fiscal].empty() ? byYear[0] : byYear[fiscal];
            for (int k = 0; k < n; ++k) {
                const int line = ++slip.lines;
                const Project& p = projects[r.between(0, int(projects.size()) - 1)];
                const int work = r.between(0, 19);
                const double qty = double(r.between(1, 100));
                const double price = double(r.between(10, 500)) * 100.0;
                const double amount = qty * price;
                const bool exempt = r.chance(0.03);
                slip.total += amount;
                // A line of 経費 goes to one of the expense accounts, or to
                // 販売管理費: which one follows from the draw and the line
                // number, so the lines draw as they always have.
                int account = 1 + work % 8;
                if (account == 4) {
                    const int expense = x.between(0, 10);
                    account = expense == 0 ? (line % 5 == 0 ? 19 + line / 5 % 2 : 4)
                                           : kExpenses[(expense - 1 + 10 * (line % 4)) % std::size(kExpenses)];
                }
                // Values in a braced list are evaluated from left to right, so the draw in it has
                // a fixed place in the sequence. An exempt line has no tax and KAZEI 1.
                seik.row({ymd, v.code, v.payDay, line, p.code,
                          QString::fromUtf8(kWorks[work]) + QString::fromUtf8("　") + QString::number(line)
                              + QString::fromUtf8("階"),
                          account, qty, QString::fromUtf8(kUnits[work % 10]), price, amount,
                          exempt ? 0.0 : std::floor(amount * rate / 100), 1 + work, 0.0, r.chance(0.5) ? 1 : 0,
                          exempt ? 1 : 0});
            }
            inMonth += n;
        }
        // Runs after the month's lines are complete, because a vendor may be drawn more than once
        // and the header needs the full total.
        for (size_t vi = 0; vi < vendors.size(); ++vi) {
            const Slip& slip = slips[vi];
            if (slip.lines == 0)
                continue;
            const Vendor& v = vendors[vi];
            // One slip in five or so is half paid by bill, rounded down. The due date exists for
            // those alone: a slip of 2020-04-01 with a draw of 2 goes to 2020-06-01 and back a
            // day, to 2020-05-31.
            const double bill = r.chance(0.2) ? std::floor(slip.total / 2) : 0.0;
            // A bill falls due at the end of the second to fourth month on.
            const QVariant settled = bill > 0 ? QVariant(ymd.addMonths(x.between(2, 4)).addDays(-1)) : QVariant();
            // The last value follows the same rule as HOUHOU in the vendor's master row, so the
            // two agree.
            siha.row({ymd, v.code, v.payDay, bill, std::floor(slip.total * 0.002), 0.0, 0.0, settled, v.code % 2 + 1});
        }
        written += inMonth;
    }

    // Deposits: two to four a project in months of its fiscal year, drawn
    // from their own sequence so the rows above stay as they were.
    {
        Random d(o.seed + 1);
        Insert nyuk(
            db, "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int y = 0; y < o.years; ++y) {
            // Counts through the whole year, not per project, so deposits of different projects in
            // the same month do not share a line number.
            int line = 0;
            for (const Project& p : byYear[y]) {
                const int count = d.between(2, 4);
                for (int k = 0; k < count; ++k) {
                    const QDate ymd = monthStart(p.year, d.between(0, 11));
                    const double amount = double(d.between(10, 2000)) * 10000.0;
                    const int kind = d.between(1, 3);
                    // At most 27 days after the first, so the date stays in its month even in a
                    // February of 28 days.
                    const QDate received = ymd.addDays(d.between(0, 27));
                    const int rate = ymd < QDate(2019, 10, 1) ? 8 : 10;  // the month's rate
                    nyuk.row({ymd, ++line, p.code, kind, amount, std::floor(amount * rate / 100), received});
                }
            }
        }
    }
    // 0 is listed twice, so about two orders in five get it.
    const int notes[] = {0, 0, 30, 50, 100};
    // Shared by both blocks that write orders, so the numbers run on from one to the other. The
    // remainder keeps them at six digits; after 999999 comes 000000.
    int orderNo = 0;
    // Filled by the estimates and read by the block after them, which adds its cost items to these
    // projects alone.
    std::vector<Project> estimated;
    // Estimates and orders: four projects in five have an estimate of 4 to 12
    // cost items, whose execution amounts are the project's budget as the
    // estimate screen writes it, and up to eight orders against those items,
    // taxed at the rate of their date. Their own sequence keeps the rows above.
    {
        Random e(o.seed + 2);
        // These two tables are not in the list emptied at the start. They must be cleared here,
        // before either block adds rows to them.
        db.exec("DELETE FROM MITU_HYO");
        db.exec("DELETE FROM CYUM_HYO");
        Insert mituHyo(db, "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (?, ?, ?, ?, ?)");
        Insert cyum(db,
                    "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Finds the project by comparing doubles, which works because p.code is the very value
        // that was inserted. An update that matches no row raises no error.
        Insert budget(db, "UPDATE KOJI_MST SET ZIKKOKIN = ? WHERE KOJICD = ?");
        for (int y = 0; y < o.years; ++y) {
            for (const Project& p : byYear[y]) {
                if (!e.chance(0.8))
                    continue;
                estimated.push_back(p);
                const int items = e.between(4, 12);
                // The items are consecutive codes, and the limit keeps the last at 20, the end of
                // the works in MITU_MST: with 12 items the first is at most 9.
                const int first = e.between(1, 21 - items);
                double total = 0;
                for (int k = 0; k < items; ++k) {
                    const double estimate = double(e.between(10, 3000)) * 10000.0;
                    const double execution = std::floor(estimate * e.between(70, 95) / 100);
                    mituHyo.row({p.code, first + k, estimate, execution,
                                 e.chance(0.2) ? std::floor(estimate * 0.03) : 0.0});
                    total += execution;
                }
                // Replaces the 80 percent written with the project by the sum of its items.
                // Projects without an estimate keep the first value.
                budget.row({total, p.code});
                const int orders = e.between(0, 8);
                for (int k = 0; k < orders; ++k) {
                    // Drawn from the items of this estimate, so an order has a budget line to go
                    // with it. Several orders may fall on the same item.
                    const int item = first + e.between(0, items - 1);
                    const QDate day = monthStart(p.year, e.between(0, 11)).addDays(e.between(0, 27));
                    const double amount = double(e.between(5, 800)) * 10000.0;
                    const int rate = day < QDate(2019, 10, 1) ? 8 : 10;
                    cyum.row({p.code, k + 1, QString::asprintf("%06d", ++orderNo % 1000000), day,
                              vendors[size_t(e.between(0, int(vendors.size()) - 1))].code, item,
                              QString::fromUtf8(kWorks[item - 1]) + QString::fromUtf8("　一式"), amount,
                              std::floor(amount * rate / 100), e.pick(notes)});
                }
            }
        }
    }
    // Completion groups of one to four projects of a year in a row, each
    // member carrying the first member's code; cost items of 5000 and above
    // under major groups both sheets of the performance calculation list
    // and some only the first does (6, 7, 8, 60 to 89), estimated without a
    // budget and ordered for some projects. Their own sequence keeps every
    // row above as it was.
    {
        Random c(o.seed + 4);
        Insert group(db, "UPDATE KOJI_MST SET KANKOJICD = ? WHERE KOJICD = ?");
        for (const std::vector<Project>& projects : byYear) {
            for (size_t i = 0; i < projects.size();) {
                // The last group of a year takes what is left: five projects with draws of 3 and 4
                // make groups of 3 and 2. i then moves on by n, so no project is in two groups.
                const size_t n = std::min(projects.size() - i, size_t(c.between(1, 4)));
                for (size_t k = 0; k < n; ++k)
                    group.row({projects[i].code, projects[i + k].code});
                i += n;
            }
        }
        const struct {
            int code;
            const char* name;
            int major;
        } outside[] = {{5000, "設計監理", 6},  {5001, "確認申請", 7},   {5002, "現場管理", 8},
                       {5003, "外構工事", 59}, {5004, "植栽工事", 60},  {5005, "家具備品", 75},
                       {5006, "工事保険", 89}, {5007, "別途諸経費", 90}};
        Insert mitu(db, "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (?, ?, ?, ?)");
        for (const auto& item : outside)
            mitu.row({item.code, QString::fromUtf8(item.name), item.major, QString::fromUtf8("別途工事")});
        // Execution amount and correction are fixed at 0 in the statement, so these items leave
        // the budget in ZIKKOKIN equal to the sum of the others.
        Insert mituHyo(db, "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (?, ?, ?, 0, 0)");
        Insert cyum(db,
                    "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        constexpr int kItems = int(std::size(outside));
        for (const Project& p : estimated) {
            if (!c.chance(0.3))
                continue;
            const int count = c.between(1, 3);
            // Leaves room for count items in a row: with 3 of the 8, the first index is at most 5
            // and the last 7.
            const int first = c.between(0, kItems - count);
            // The orders above use at most numbers 1 to 8, so those from 101 on do not collide
            // with them.
            int line = 100;  // after the project's own orders
            for (int k = first; k < first + count; ++k) {
                mituHyo.row({p.code, outside[k].code, double(c.between(10, 500)) * 10000.0});
                const int orders = c.between(0, 2);
                for (int j = 0; j < orders; ++j) {
                    const QDate day = monthStart(p.year, c.between(0, 11)).addDays(c.between(0, 27));
                    const double amount = double(c.between(5, 300)) * 10000.0;
                    const int rate = day < QDate(2019, 10, 1) ? 8 : 10;
                    cyum.row({p.code, ++line, QString::asprintf("%06d", ++orderNo % 1000000), day,
                              vendors[size_t(c.between(0, int(vendors.size()) - 1))].code, outside[k].code,
                              QString::fromUtf8(outside[k].name) + QString::fromUtf8("　一式"), amount,
                              std::floor(amount * rate / 100), c.pick(notes)});
                }
            }
        }
    }
    // seik and siha are still prepared here, but row resets a statement after each step, so none
    // is left running.
    db.exec("COMMIT");
    // Gathers the statistics SQLite chooses its indexes by, so it has to come after the rows are
    // in.
    db.exec("ANALYZE");
}

}  // namespace

// Returns true once the finished file is at outPath. On failure it returns false with the reason
// in *error, if error is not null, and a file that was at outPath stays as it was, because the
// rename is the last step that can fail.
bool generate(const QString& templatePath, const QString& outPath, const Options& options, QString* error)
{
    // Built under a name of its own and renamed over the output in one step:
    // two programs generating one file together never take each other's
    // half-made copy.
    static std::atomic<int> serial{0};
    // The process number separates two programs and the counter separates calls within one. The
    // name begins with outPath, so the file lies in the same folder and the rename does not have
    // to cross file systems.
    const QString part
        = QStringLiteral("%1.%2-%3.part").arg(outPath).arg(QCoreApplication::applicationPid()).arg(++serial);
    try {
        // Checked before anything is copied. fill divides by the number of years and customers and
        // draws from the vendors and from the projects of a year, so none of these may be empty.
        if (options.vendors < 1 || options.projects < options.years || options.years < 1 || options.customers < 1)
            throw Failure("at least one vendor, one customer and one project per year are needed");
        if (!QFile::copy(templatePath, part))
            throw Failure(qPrintable(QStringLiteral("cannot copy %1 to %2").arg(templatePath, part)));
        // The copy takes over the permissions of the template, which may be read-only, and SQLite
        // has to write to it.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        {
            // The block closes the database before the rename, so the file is complete when it
            // gets its final name.
            Db db(part);
            fill(db, options);
        }
        // std::rename replaces an existing file on POSIX systems, whereas QFile::rename refuses
        // to.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(outPath).constData()) != 0)
            throw Failure(qPrintable(QStringLiteral("cannot write %1").arg(outPath)));
        return true;
    } catch (const std::exception& e) {
        // Also reached when the copy was never made; remove then just returns false.
        QFile::remove(part);
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Returns the path of a database for these options, generating it on first use, or an empty string
// with the reason in *error. The file name is a hash of the options and the template, so a change
// to either leads to another file.
QString cachedDatabase(const QString& templatePath, const Options& o, QString* error)
{
    // The template by its bytes, not its date: every fresh build writes the
    // same template anew, and a cached office of it is still good.
    QFile t(templatePath);
    QCryptographicHash templateHash(QCryptographicHash::Sha1);
    if (!t.open(QIODevice::ReadOnly) || !templateHash.addData(&t)) {
        if (error)
            *error = QStringLiteral("cannot read the template %1").arg(templatePath);
        return QString();
    }
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The separators keep neighbouring numbers apart, so 1 and 23 do not read like 12 and 3. An
    // option that affects the rows must be part of this text, or calls with different values would
    // share one file.
    h.addData(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|8")
                  .arg(o.projects)
                  .arg(o.vendors)
                  .arg(o.customers)
                  .arg(o.lines)
                  .arg(o.firstYear)
                  .arg(o.years)
                  .arg(o.seed)
                  .arg(QString::fromLatin1(templateHash.result().toHex()))
                  .toUtf8());
    // The key knows nothing of the code in fill. When that code comes to write other rows, the
    // text hashed here has to change too, or the older file is found and returned.
    h.addData(QByteArrayLiteral("|estimates|groups"));
    const QString path = QDir::temp().filePath(
        QStringLiteral("takucho-gendata-%1.MDB").arg(QString::fromLatin1(h.result().toHex().left(16))));
    // Existence is enough of a check, because generate puts a file under this name only when it is
    // finished.
    if (QFileInfo::exists(path))
        return path;
    if (!generate(templatePath, path, o, error))
        return QString();
    return path;
}

}  // namespace gendata
