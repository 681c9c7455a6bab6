// The print service's library, loaded at run time: the program builds and
// runs without its development files, and without the library at all (no
// print service, nothing to ask). Only its stable C interface is used.
#include "platform/print/print_queue.h"

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>
#include <cstring>
#include <vector>

namespace print {

namespace {

// The library's own records, as its interface has defined them since its
// first version.
struct CupsOption {
    char* name;
    char* value;
};
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int optionCount;
    CupsOption* options;
};

using GetNamedDest = CupsDest* (*)(void* http, const char* name, const char* instance);
using FreeDests = void (*)(int count, CupsDest* dests);
using PrintFile = int (*)(const char* name, const char* file, const char* title, int optionCount,
                          CupsOption* options);
using LastError = int (*)();
using LastErrorString = const char* (*)();
using GetDests = int (*)(CupsDest** dests);
using SetDests = void (*)(int count, CupsDest* dests);

struct Library {
    GetNamedDest getNamedDest = nullptr;
    FreeDests freeDests = nullptr;
    PrintFile printFile = nullptr;
    LastError lastError = nullptr;
    LastErrorString lastErrorString = nullptr;
    GetDests getDests = nullptr;
    SetDests setDests = nullptr;
    bool loaded() const { return getNamedDest && freeDests && printFile && lastError && lastErrorString; }
};

// IPP's status of a queue that takes no jobs, and of a printer not there.
constexpr int kNotAcceptingJobs = 0x0506;
constexpr int kNotFound = 0x0406;

const Library& library()
{
    static const Library lib = [] {
        Library l;
        void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return l;
        l.getNamedDest = reinterpret_cast<GetNamedDest>(::dlsym(handle, "cupsGetNamedDest"));
        l.freeDests = reinterpret_cast<FreeDests>(::dlsym(handle, "cupsFreeDests"));
        l.printFile = reinterpret_cast<PrintFile>(::dlsym(handle, "cupsPrintFile"));
        l.lastError = reinterpret_cast<LastError>(::dlsym(handle, "cupsLastError"));
        l.lastErrorString = reinterpret_cast<LastErrorString>(::dlsym(handle, "cupsLastErrorString"));
        l.getDests = reinterpret_cast<GetDests>(::dlsym(handle, "cupsGetDests"));
        l.setDests = reinterpret_cast<SetDests>(::dlsym(handle, "cupsSetDests"));
        return l;
    }();
    return lib;
}

const char* optionOf(const CupsDest& dest, const char* name)
{
    for (int i = 0; i < dest.optionCount; ++i)
        if (std::strcmp(dest.options[i].name, name) == 0)
            return dest.options[i].value;
    return nullptr;
}

// The default an options file names ("Default name[/instance] options"), as
// the service reads it: its first such line.
QString defaultInOptions(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.size() > 8 && qstrnicmp(line.constData(), "Default", 7) == 0 && (line[7] == ' ' || line[7] == '\t'))
            return QString::fromLocal8Bit(line.mid(8).trimmed().split(' ').value(0).split('\t').value(0));
    }
    return QString();
}

// The default the environment or an options file names, where the service
// looks for one before its own.
QString namedDefault()
{
    if (const QByteArray lpdest = qgetenv("LPDEST"); !lpdest.isEmpty())
        return QString::fromLocal8Bit(lpdest);
    if (const QByteArray printer = qgetenv("PRINTER"); !printer.isEmpty() && printer != "lp")
        return QString::fromLocal8Bit(printer);
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty())
        if (const QString named = defaultInOptions(QFile::decodeName(home) + QStringLiteral("/.cups/lpoptions"));
            !named.isEmpty())
            return named;
    const QByteArray root = qgetenv("CUPS_SERVERROOT");
    return defaultInOptions((root.isEmpty() ? QStringLiteral("/etc/cups") : QFile::decodeName(root))
                            + QStringLiteral("/lpoptions"));
}

}  // namespace

bool printServiceLibrary() { return library().loaded(); }

UserDefault userDefault()
{
    const Library& lib = library();
    if (!lib.loaded())
        return {};
    if (CupsDest* dest = lib.getNamedDest(nullptr, nullptr, nullptr)) {
        QString name = QString::fromLocal8Bit(dest->name);
        if (dest->instance)
            name += u'/' + QString::fromLocal8Bit(dest->instance);
        lib.freeDests(1, dest);
        return {name, false};
    }
    // The service said which default it did not find, not its name: that
    // is read where the service read it.
    if (lib.lastError() != kNotFound)
        return {};
    const QString named = namedDefault();
    return {named, !named.isEmpty()};
}

int submitJob(const QString& printer, const QString& pdfFile, const QString& title, const QList<JobOption>& options,
              QString* why, bool* accepting)
{
    *accepting = true;
    const Library& lib = library();
    if (!lib.loaded()) {
        *why = QStringLiteral("no print service library");
        return 0;
    }
    std::vector<QByteArray> texts;
    texts.reserve(size_t(options.size()) * 2);
    std::vector<CupsOption> list;
    for (const JobOption& o : options) {
        texts.push_back(o.name);
        texts.push_back(o.value);
    }
    for (size_t i = 0; i < texts.size(); i += 2)
        list.push_back({texts[i].data(), texts[i + 1].data()});
    // Qt names an instance of a printer "printer/instance"; the job goes to the printer's queue.
    const QByteArray name = printer.section(u'/', 0, 0).toLocal8Bit();
    const int job = lib.printFile(name.constData(), QFile::encodeName(pdfFile).constData(), title.toUtf8().constData(),
                                  int(list.size()), list.empty() ? nullptr : list.data());
    if (job == 0) {
        *accepting = lib.lastError() != kNotAcceptingJobs;
        *why = QString::fromUtf8(lib.lastErrorString());
    }
    return job;
}

bool setUserDefault(const QString& printer)
{
    const Library& lib = library();
    if (!lib.loaded() || !lib.getDests || !lib.setDests || printer.isEmpty())
        return false;
    const QByteArray name = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = printer.section(u'/', 1).toLocal8Bit();
    CupsDest* dests = nullptr;
    const int count = lib.getDests(&dests);
    bool found = false;
    // As lpoptions -d: the one default among the user's destinations, kept
    // in the user's options file with the rest.
    for (int i = 0; i < count; ++i) {
        const bool it = std::strcmp(dests[i].name, name.constData()) == 0
                        && (instance.isEmpty() ? !dests[i].instance
                                               : dests[i].instance && instance == dests[i].instance);
        dests[i].isDefault = it ? 1 : 0;
        found = found || it;
    }
    if (found)
        lib.setDests(count, dests);
    lib.freeDests(count, dests);
    return found;
}

QueueState queueState(const QString& printer)
{
    const Library& lib = library();
    if (!lib.loaded() || printer.isEmpty())
        return {};
    // Qt names an instance of a printer "printer/instance".
    const QByteArray name = printer.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = printer.section(u'/', 1).toLocal8Bit();
    CupsDest* dest = lib.getNamedDest(nullptr, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return {};
    const QueueState state
        = queueStateOf(optionOf(*dest, "printer-state"), optionOf(*dest, "printer-is-accepting-jobs"));
    lib.freeDests(1, dest);
    return state;
}

QueueState queueStateOf(const char* printerState, const char* accepting)
{
    QueueState state;
    if (accepting || printerState) {
        state.known = true;
        state.accepting = !accepting || std::strcmp(accepting, "false") != 0;
        state.stopped = printerState && std::strcmp(printerState, "5") == 0;
    }
    return state;
}

}  // namespace print
