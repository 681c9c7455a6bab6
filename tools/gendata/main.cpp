// takucho-gendata [--projects N] [--vendors N] [--customers N] [--lines N]
//                 [--first-year Y] [--years N] [--seed N] [--template DATA.MDB] OUT.MDB
#include "gendata.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Starts from the defaults in gendata::Options and lets each flag overwrite one field, so a flag
// left out keeps its default and a repeated one takes its last value. Exit status 2 means bad
// arguments, 1 a failed generation.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    gendata::Options o;
    QString templatePath = QStringLiteral(TAKUCHO_DEFAULT_TEMPLATE);
    QString out;
    const auto usage = [] {
        std::fprintf(stderr,
                     "usage: takucho-gendata [--projects N] [--vendors N] [--customers N] [--lines N]\n"
                     "                       [--first-year Y] [--years N] [--seed N] [--template DATA.MDB] OUT.MDB\n");
        return 2;
    };
    // A flag uses up two arguments and the output path one: in "--years 3 OUT.MDB" the 3 is taken
    // inside the first pass, so the second pass sees the path.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            if (!out.isEmpty())
                return usage();
            out = a;
            continue;
        }
        // Must come before args[++i], which would otherwise read past the end when the last
        // argument is a flag.
        if (i + 1 >= args.size())
            return usage();
        const QString v = args[++i];
        bool ok = true;
        if (a == QLatin1String("--projects"))
            o.projects = v.toInt(&ok);
        else if (a == QLatin1String("--vendors"))
            o.vendors = v.toInt(&ok);
        else if (a == QLatin1String("--customers"))
            o.customers = v.toInt(&ok);
        else if (a == QLatin1String("--lines"))
            o.lines = v.toInt(&ok);
        else if (a == QLatin1String("--first-year"))
            o.firstYear = v.toInt(&ok);
        else if (a == QLatin1String("--years"))
            o.years = v.toInt(&ok);
        else if (a == QLatin1String("--seed"))
            o.seed = v.toUInt(&ok);
        else if (a == QLatin1String("--template"))
            templatePath = v;
        else
            return usage();
        // Stays true for --template; toInt and toUInt clear it for text that is no number or does
        // not fit.
        if (!ok)
            return usage();
    }
    if (out.isEmpty())
        return usage();
    QString error;
    if (!gendata::generate(templatePath, out, o, &error)) {
        std::fprintf(stderr, "takucho-gendata: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
