// The storage of a page's photos: the bytes come back exactly, the folder is the user's alone and
// goes with the last photo that refers to it, and a storage that is gone or cannot be made says so.
#include "modell/fotobytes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The variable QDir::tempPath follows: TMPDIR on Unix, TMP on Windows (the first GetTempPath asks).
#ifdef Q_OS_WIN
constexpr const char *tempVariable = "TMP";
#else
constexpr const char *tempVariable = "TMPDIR";
#endif

class test_fotobytes : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    QStringList ablagen() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs | QDir::Hidden);
    }

    static QByteArray zufall(qsizetype n, quint32 saat)
    {
        QByteArray b(n, Qt::Uninitialized);
        QRandomGenerator r(saat);
        for (char &c : b)
            c = char(r.bounded(256));
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qputenv(tempVariable, QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
        QCOMPARE(QDir::tempPath(), tmp.path());
    }

    void zurueckUndFort()
    {
        const QByteArray a = zufall(3 << 20, 1);
        const QByteArray leer;
        const QByteArray b = zufall(1000, 2);
        std::optional<fotobytes> bleibt;
        {
            fotoablageschreiber schreiber;
            const ergebnis<fotobytes> ea = schreiber.ablegen(a);
            const ergebnis<fotobytes> el = schreiber.ablegen(leer);
            const ergebnis<fotobytes> eb = schreiber.ablegen(b);
            QVERIFY(ea && el && eb);
            const fotobytes fa = *ea, fl = *el, fb = *eb;
            QVERIFY(fa && fl && fb);
            QCOMPARE(*fa.lesen(), a);
            QCOMPARE(*fl.lesen(), leer);
            const ergebnis<QByteArray> gelesen = fb.lesen();
            QVERIFY(gelesen);
            QCOMPARE(*gelesen, b);
            QCOMPARE(fb.groesse(), b.size());
            QCOMPARE(*fa.anfang(4096), a.left(4096));
            QCOMPARE(*fb.anfang(1 << 20), b);

            // One folder for all, open to its owner alone. (On Windows it takes the rights of the
            // user's own temporary folder; Qt reads no group or other rights there.)
            QCOMPARE(ablagen().size(), 1);
#ifndef Q_OS_WIN
            const QFile::Permissions rechte = QFileInfo(QDir(tmp.path()).filePath(ablagen().front())).permissions();
            QCOMPARE(rechte & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
#endif
            bleibt = fb;
        }
        // The writer and all other photos are gone: the last one keeps the storage.
        QCOMPARE(ablagen().size(), 1);
        QCOMPARE(*bleibt->lesen(), b);
        bleibt.reset();
        QVERIFY(ablagen().isEmpty());
        QVERIFY(!fotobytes());
        QVERIFY(fotobytes().lesen()->isEmpty());
    }

    void ablageFehlt()
    {
        // Removed under the running program, as a cleaner of the temporary folder may do.
        fotoablageschreiber schreiber;
        const ergebnis<fotobytes> f = schreiber.ablegen(zufall(5000, 3));
        QVERIFY(f && *f);
        QCOMPARE(ablagen().size(), 1);
        QVERIFY(QDir(QDir(tmp.path()).filePath(ablagen().front())).removeRecursively());
        const ergebnis<QByteArray> weg = f->lesen();
        QVERIFY(!weg);
        QVERIFY(!weg.satz().isEmpty());
        const ergebnis<fotobytes> danach = schreiber.ablegen(zufall(10, 4));
        QVERIFY(!danach);
        QVERIFY(!danach.satz().isEmpty());
    }

    void ordnerUnmoeglich()
    {
        // The temporary location is a file: no folder can be made in it.
        QFile datei(tmp.filePath(QStringLiteral("keinordner")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.close();
        const QByteArray vorher = qgetenv(tempVariable);
        qputenv(tempVariable, QDir::toNativeSeparators(datei.fileName()).toLocal8Bit());
        fotoablageschreiber schreiber;
        const ergebnis<fotobytes> f = schreiber.ablegen("abc");
        qputenv(tempVariable, vorher);
        QVERIFY(!f);
        QVERIFY2(f.satz().contains(QStringLiteral("nicht anlegen")), qPrintable(f.satz()));
    }
};

QTEST_GUILESS_MAIN(test_fotobytes)
#include "test_fotobytes.moc"
