// Another copy of the program as far as the single-instance guard goes, run
// by the tests as a separate process: it claims the guard's name, prints
// "ready" when it is the one running copy ("other" when a copy ran already)
// and waits for a line on stdin, or to be killed.
//
//   test_instance_child <name>
#include "platform/system/single_instance.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QCoreApplication app(argc, argv);
    platform::system::SingleInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
    const bool first = guard.claim();
    std::printf(first ? "ready\n" : "other\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return first ? 0 : 1;
}
