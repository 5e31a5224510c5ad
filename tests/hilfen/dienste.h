#pragma once

// The one switch for tests that need a service of the machine (the sound server, the X display):
// when it is missing, the test fails if the run demands the services (KLANGMAL_AUDIO_PFLICHT=1,
// set by scripts/test) and is skipped with the reason otherwise.

#include <QTest>

#define DIENST_NOETIG(bedingung, grund)                                                          \
    do {                                                                                         \
        if (!(bedingung)) {                                                                      \
            if (qgetenv("KLANGMAL_AUDIO_PFLICHT") == "1")                                        \
                QFAIL(qPrintable(grund));                                                        \
            QSKIP(qPrintable(grund));                                                            \
        }                                                                                        \
    } while (0)
