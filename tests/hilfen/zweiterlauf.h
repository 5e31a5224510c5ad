#pragma once

// A test program that is also the other side of one of its tests (a process to kill, a fresh
// process's peak memory, a program that ends): started with SCHALTER, it runs LAUF with the
// arguments after the switch instead of the tests. It replaces QTEST_GUILESS_MAIN.

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#define KLANGMAL_TEST_MIT_LAUF(KLASSE, SCHALTER, LAUF)                                                   \
    int main(int argc, char **argv)                                                                      \
    {                                                                                                    \
        QCoreApplication app(argc, argv);                                                                \
        if (argc >= 2 && qstrcmp(argv[1], SCHALTER) == 0)                                                \
            return LAUF(QCoreApplication::arguments().mid(2));                                           \
        KLASSE t;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                       \
        return QTest::qExec(&t, argc, argv);                                                             \
    }
