/*
 * Opens the real dialogs and lets a polling timer answer them. The call under test blocks until
 * its dialog closes, so the watcher has to be armed before the call; its handler notes what the
 * dialog shows and closes it, and the checks follow once the call has returned. The set-up tests
 * work in a fresh temporary directory, while the message test swaps stderr for a file.
 */
#include "startup/ersteinrichtung.h"
#include "startup/konverterfehlt.h"
#include "startup/pfadangabe.h"
#include "startup/startmodus.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <unistd.h>

// The two start-up windows that end the program: the set-up dialog and the missing-converter
// message. A timer plays the user in the modal loop.
class test_startfenster : public QObject
{
    Q_OBJECT

private:
    // Calls `handeln` with the first modal widget of type T that turns up.
    template <class T> static void wennModal(std::function<void(T *)> handeln)
    {
        auto *t = new QTimer;
        QObject::connect(t, &QTimer::timeout, t, [t, handeln] {
            // With no modal widget open, or one of another type, the cast gives null and the timer
            // tries again 20 ms later.
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
                // Stopped before the handler runs, so an event loop entered from there cannot call
                // it a second time.
                t->stop();
                // Deletion is deferred because the timer is still emitting the signal that runs
                // this lambda.
                t->deleteLater();
                handeln(w);
            }
        });
        t->start(20);
    }

private Q_SLOTS:
    void ersteinrichtung_data()
    {
        QTest::addColumn<bool>("annehmen");
        QTest::newRow("Datei gewählt") << true;
        QTest::newRow("abgebrochen") << false;
    }

    void ersteinrichtung()
    {
        QFETCH(bool, annehmen);
        QTemporaryDir cwd;
        QVERIFY(cwd.isValid());
        // The spaces and the umlaut have to survive the path being written to the path file and
        // read back.
        QVERIFY(QDir(cwd.path()).mkpath(QStringLiteral("Programme für Ton/bin")));
        const QString exe = cwd.filePath(QStringLiteral("Programme für Ton/bin/ffmpeg.exe"));
        QFile f(exe);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QString titel;
        QStringList filter;
        wennModal<QFileDialog>([&](QFileDialog *d) {
            titel = d->windowTitle();
            filter = d->nameFilters();
            if (annehmen) {
                d->selectFile(exe);
                // Through QDialog the call is public, yet being virtual it still runs
                // QFileDialog's own version.
                static_cast<QDialog *>(d)->accept(); // QFileDialog::accept checks the choice
            } else {
                d->reject();
            }
        });
        // Cancelling counts as success too; the two rows differ only in whether a readable path
        // file is left behind.
        QCOMPARE(ersteinrichtungAusfuehren(cwd.path()), 0);

        QCOMPARE(titel, QStringLiteral("Ersteinrichtung von Klangmal: Wo befindet sich ffmpeg.exe?"));
        QCOMPARE(filter, (QStringList{QStringLiteral("ffmpeg.exe (ffmpeg.exe)"), QStringLiteral("Alle Dateien (*.*)")}));
        const pfadangabeInhalt inhalt = pfadangabeLesen(cwd.filePath(pfadangabeName));
        QCOMPARE(inhalt.ok, annehmen);
        if (annehmen)
            QCOMPARE(inhalt.pfad, exe);
    }

    // A path file that cannot be written is reported, not passed over.
    void ersteinrichtungSchreibfehler()
    {
        QTemporaryDir cwd;
        QVERIFY(cwd.isValid());
        const QString exe = cwd.filePath(QStringLiteral("ffmpeg.exe"));
        QFile f(exe);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QDir(cwd.path()).mkdir(pfadangabeName)); // a directory in the file's place

        QString meldung;
        wennModal<QFileDialog>([&](QFileDialog *d) {
            // Armed while the file dialog is still open, because the message box appears within
            // the same blocking call, before control returns to the test.
            wennModal<QMessageBox>([&](QMessageBox *m) {
                meldung = m->text();
                m->accept();
            });
            d->selectFile(exe);
            static_cast<QDialog *>(d)->accept();
        });
        QCOMPARE(ersteinrichtungAusfuehren(cwd.path()), 1);
        QVERIFY2(meldung.contains(QLatin1String("nicht schreiben")), qPrintable(meldung));
    }

    // No converter on Linux: the message in a box and on stderr, exit status 1.
    void konverterFehlt()
    {
        QTemporaryFile fehlerdatei;
        QVERIFY(fehlerdatei.open());
        std::fflush(stderr);
        // Keeps a second descriptor on the real stderr, since dup2 is about to point descriptor 2
        // at the file.
        const int altesStderr = dup(2);
        dup2(fehlerdatei.handle(), 2);

        QString titel, text;
        wennModal<QMessageBox>([&](QMessageBox *m) {
            titel = m->windowTitle();
            text = m->text();
            m->accept();
        });
        const int status = konverterFehltMelden();
        // Flushed before the switch back, or buffered text would land on the real stderr instead
        // of in the file.
        std::fflush(stderr);
        dup2(altesStderr, 2);
        close(altesStderr);

        // The checks wait until stderr is restored: a failing QCOMPARE returns at once and would
        // leave descriptor 2 on the file.
        QCOMPARE(status, 1);
        QCOMPARE(titel, QStringLiteral("Klangmal"));
        QCOMPARE(text, konverterFehltText());
        // Writing through descriptor 2 moved the file offset shared with this handle, so reading
        // starts with a rewind.
        fehlerdatei.seek(0);
        QCOMPARE(QString::fromLocal8Bit(fehlerdatei.readAll()), konverterFehltText() + u'\n');
    }
};

QTEST_MAIN(test_startfenster)
#include "test_startfenster.moc"
