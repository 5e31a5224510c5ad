#include "start/ersteinrichtung.h"
#include "start/konverterfehlt.h"
#include "start/pfadangabe.h"
#include "start/startmodus.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace start;

// The two start-up windows that end the program: the set-up dialog and the missing-converter
// message. A timer plays the user in the modal loop.
class test_startfenster : public QObject
{
    Q_OBJECT

private:
    // Calls `handeln` with the first modal widget of type T that turns up. The watcher belongs
    // to the test function, so one that never fires cannot act on a later test's dialog. A
    // dialog that `handeln` leaves open is a failure and is closed, not waited on for ever.
    template <class T> static std::unique_ptr<QTimer> wennModal(std::function<void(T *)> handeln)
    {
        auto t = std::make_unique<QTimer>();
        QTimer *roh = t.get();
        QObject::connect(roh, &QTimer::timeout, roh, [roh, handeln] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w)
                return;
            roh->stop();
            handeln(w);
            if (w->isVisible()) {
                QTest::qFail("Der Dialog blieb offen.", __FILE__, __LINE__);
                w->reject();
            }
        });
        t->start(20);
        return t;
    }

    // Chooses `datei` as a user does: types it into the file-name field and presses Enter.
    // QFileDialog::selectFile leaves that field alone once it has the focus, which depends
    // on when the platform got round to activating the dialog.
    static void dateiEingeben(QFileDialog *d, const QString &datei)
    {
        auto *feld = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(feld);
        feld->setText(datei);
        QTest::keyClick(feld, Qt::Key_Return);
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
        QVERIFY(QDir(cwd.path()).mkpath(QStringLiteral("Programme für Ton/bin")));
        const QString exe = cwd.filePath(QStringLiteral("Programme für Ton/bin/ffmpeg.exe"));
        QFile f(exe);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QString titel;
        QStringList filter;
        const auto waechter = wennModal<QFileDialog>([&](QFileDialog *d) {
            titel = d->windowTitle();
            filter = d->nameFilters();
            if (annehmen)
                dateiEingeben(d, exe);
            else
                d->reject();
        });
        QCOMPARE(ersteinrichtungAusfuehren(cwd.path()), 0);

        QCOMPARE(titel, QStringLiteral("Ersteinrichtung von Klangmal: Wo befindet sich ffmpeg.exe?"));
        QCOMPARE(filter, (QStringList{QStringLiteral("ffmpeg.exe (ffmpeg.exe)"), QStringLiteral("Alle Dateien (*.*)")}));
        const basis::ergebnis<QString> inhalt = pfadangabeLesen(cwd.filePath(pfadangabeName));
        QCOMPARE(bool(inhalt), annehmen);
        if (annehmen)
            QCOMPARE(*inhalt, exe);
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
        std::unique_ptr<QTimer> meldungswaechter;
        const auto waechter = wennModal<QFileDialog>([&](QFileDialog *d) {
            meldungswaechter = wennModal<QMessageBox>([&](QMessageBox *m) {
                meldung = m->text();
                m->accept();
            });
            dateiEingeben(d, exe);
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
        const int altesStderr = dup(2);
        dup2(fehlerdatei.handle(), 2);

        QString titel, text;
        const auto waechter = wennModal<QMessageBox>([&](QMessageBox *m) {
            titel = m->windowTitle();
            text = m->text();
            m->accept();
        });
        const int status = konverterFehltMelden();
        std::fflush(stderr);
        dup2(altesStderr, 2);
        close(altesStderr);

        QCOMPARE(status, 1);
        QCOMPARE(titel, QStringLiteral("Klangmal"));
        QCOMPARE(text, konverterFehltText());
        fehlerdatei.seek(0);
        QCOMPARE(QString::fromLocal8Bit(fehlerdatei.readAll()), QStringLiteral("Klangmal: ") + konverterFehltText() + u'\n');
    }
};

QTEST_MAIN(test_startfenster)
#include "test_startfenster.moc"
