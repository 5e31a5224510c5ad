// The storage of a page's photos: the bytes come back exactly, the folder is the user's alone,
// shared by the page reads of a program and gone when it ends, a storage removed meanwhile still
// gives its photos, and where no folder takes them, memory does within a bound.
#include "zufall.h"
#include "zweiterlauf.h"

#include "modell/fotobytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

using namespace modell;

// The variable QDir::tempPath follows: TMPDIR on Unix, TMP on Windows (the first GetTempPath asks).
#ifdef Q_OS_WIN
constexpr const char *tempVariable = "TMP";
#else
constexpr const char *tempVariable = "TMPDIR";
#endif

namespace {

// The temporary location of the tests. Made before the program's shared storage, it goes after
// it: on Windows a folder that holds an open file cannot be removed.
QTemporaryDir tmp;

QStringList ablagen(const QString &ort = tmp.path())
{
    return QDir(ort).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs | QDir::Hidden);
}

// The other side of nichtsBleibt: this program started with --ablegen puts two photos into the
// storage, keeps one until it ends and names the storage's folder.
int ablegenUndEnden(const QStringList &)
{
    fotoablageschreiber schreiber;
    const basis::ergebnis<fotobytes> weg = schreiber.ablegen(zufallsbytes(1000, 7));
    const basis::ergebnis<fotobytes> bleibt = schreiber.ablegen(zufallsbytes(2000, 8));
    if (!weg || !bleibt)
        return 2;
    std::printf("%s\n", qPrintable(ablagen(QDir::tempPath()).join(u' ')));
    return 0;
}

} // namespace

class test_fotobytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qputenv(tempVariable, QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
        QCOMPARE(QDir::tempPath(), tmp.path());
    }

    void zurueckUndFort()
    {
        const QByteArray a = zufallsbytes(3 << 20, 1);
        const QByteArray leer;
        const QByteArray b = zufallsbytes(1000, 2);
        std::optional<fotobytes> bleibt;
        {
            fotoablageschreiber schreiber;
            const basis::ergebnis<fotobytes> ea = schreiber.ablegen(a);
            const basis::ergebnis<fotobytes> el = schreiber.ablegen(leer);
            const basis::ergebnis<fotobytes> eb = schreiber.ablegen(b);
            QVERIFY(ea && el && eb);
            const fotobytes &fa = *ea, &fl = *el, &fb = *eb;
            QVERIFY(fa && fl && fb);
            QCOMPARE(*fa.lesen(), a);
            QCOMPARE(*fl.lesen(), leer);
            const basis::ergebnis<QByteArray> gelesen = fb.lesen();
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
        // The writer and all other photos are gone: the last one still reads.
        QCOMPARE(*bleibt->lesen(), b);

        // The next page read takes the same storage; its photos come after those still held.
        const QString datei = QDir(tmp.filePath(ablagen().front())).filePath(QStringLiteral("fotos"));
        const qint64 vorher = QFileInfo(datei).size();
        {
            fotoablageschreiber schreiber;
            const basis::ergebnis<fotobytes> c = schreiber.ablegen(b);
            QVERIFY(c);
            QCOMPARE(*c->lesen(), b);
            QCOMPARE(ablagen().size(), 1);
            QCOMPARE(QFileInfo(datei).size(), vorher + b.size());
        }
        // Once no photo refers to it, the next one starts its file over.
        bleibt.reset();
        fotoablageschreiber schreiber;
        const basis::ergebnis<fotobytes> d = schreiber.ablegen(b);
        QVERIFY(d);
        QCOMPARE(*d->lesen(), b);
        QCOMPARE(ablagen().size(), 1);
        QCOMPARE(QFileInfo(datei).size(), b.size());
        QVERIFY(!fotobytes());
        QVERIFY(fotobytes().lesen()->isEmpty());
    }

    // The program ends with a photo still held: its storage goes with it.
    void nichtsBleibt()
    {
        const QString ort = tmp.filePath(QStringLiteral("kind"));
        QVERIFY(QDir().mkpath(ort));
        QProcess kind;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QString::fromLatin1(tempVariable), QDir::toNativeSeparators(ort));
        kind.setProcessEnvironment(umgebung);
        kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--ablegen")});
        QVERIFY(kind.waitForFinished(60000));
        QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kind.exitCode(), 0);
        const QByteArray genannt = kind.readAllStandardOutput().trimmed();
        QVERIFY2(genannt.startsWith("klangmal-fotos-") && !genannt.contains(' '), genannt.constData());
        QCOMPARE(ablagen(ort), QStringList());
    }

    void ablageFehlt()
    {
        // Removed under the running program, as a cleaner of the temporary folder may do: the
        // open file still gives every photo, and takes the next.
        fotoablageschreiber schreiber;
        const QByteArray a = zufallsbytes(5000, 3), b = zufallsbytes(10, 4);
        const basis::ergebnis<fotobytes> f = schreiber.ablegen(a);
        QVERIFY(f && *f);
        QCOMPARE(ablagen().size(), 1);
        // (Windows removes no open file: there the folder stays, and the rest holds all the same.)
        const bool entfernt = QDir(QDir(tmp.path()).filePath(ablagen().front())).removeRecursively();
#ifndef Q_OS_WIN
        QVERIFY(entfernt);
#endif
        Q_UNUSED(entfernt);
        const basis::ergebnis<QByteArray> noch = f->lesen();
        QVERIFY2(noch, qPrintable(noch.satz()));
        QCOMPARE(*noch, a);
        const basis::ergebnis<fotobytes> danach = schreiber.ablegen(b);
        QVERIFY2(danach, qPrintable(danach.satz()));
        QCOMPARE(*danach->lesen(), b);
        QCOMPARE(*f->lesen(), a);
    }

    // No folder takes the photos: the next place, then memory within its bound, then a sentence
    // that names the temporary folder.
    void keinOrt_data()
    {
        QTest::addColumn<bool>("zweiterOrt");
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<int>("ergebnis"); // 0 on disk, 1 in memory, 2 refused
        QTest::newRow("ein zweiter Ordner") << true << qint64(0) << 0;
        QTest::newRow("im Speicher") << false << qint64(1 << 20) << 1;
        QTest::newRow("über der Grenze") << false << qint64(100) << 2;
    }
    void keinOrt()
    {
        QFETCH(bool, zweiterOrt);
        QFETCH(qint64, grenze);
        QFETCH(int, ergebnis);
        // A file where the folder should be: no folder can be made in it.
        const QString keinordner = tmp.filePath(QStringLiteral("keinordner"));
        QFile datei(keinordner);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.close();
        // In the tests' temporary location, which outlasts the storage kept there (see tmp).
        QTemporaryDir zweiter(tmp.filePath(QStringLiteral("zweiter-XXXXXX")));
        QStringList orte{keinordner};
        if (zweiterOrt)
            orte << zweiter.path();
        fotoablageschreiber schreiber(orte, grenze);
        const QByteArray bytes = zufallsbytes(1000, 5);
        const basis::ergebnis<fotobytes> f = schreiber.ablegen(bytes);
        QCOMPARE(QDir(zweiter.path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs).size(), ergebnis == 0 ? 1 : 0);
        if (ergebnis == 2) {
            QVERIFY(!f);
            QCOMPARE(f.art(), basis::fehlschlag::art::ort);
            QVERIFY2(f.satz().contains(QDir::toNativeSeparators(keinordner)) && f.satz().contains(QStringLiteral("Platz frei")), qPrintable(f.satz()));
            return;
        }
        QVERIFY2(f, qPrintable(f.satz()));
        QCOMPARE(*f->lesen(), bytes);
        QCOMPARE(*f->anfang(10), bytes.left(10));
    }

    // A later start removes the storages of sessions that are gone, and only those.
    void resteEntfernen()
    {
        QTemporaryDir ort;
        basis::ergebnis<std::shared_ptr<fotoablage>> lebt = fotoablage::anlegen(ort.path());
        QVERIFY(lebt);
        const QDir wo(ort.path());
        // The store of a process that is gone: its lock names a pid no process has.
        const auto totAnlegen = [](const QDir &d) {
            if (!d.mkpath(QStringLiteral("klangmal-fotos-tot")))
                return false;
            QFile sperre(d.filePath(QStringLiteral("klangmal-fotos-tot/sperre")));
            return sperre.open(QIODevice::WriteOnly) && sperre.write("999999\nklangmal\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0;
        };
        QVERIFY(totAnlegen(wo));
        QVERIFY(wo.mkdir(QStringLiteral("klangmal-fotos-ohnesperre")));
        QCOMPARE(fotoablage::resteEntfernen(ort.path()), 1);
        QCOMPARE(wo.entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs).size(), 2);
        QVERIFY(!wo.exists(QStringLiteral("klangmal-fotos-tot")));
        QVERIFY(QFileInfo::exists((*lebt)->pfad()));

        // Without a place named: the user's cache too, where a page's photos go when the
        // temporary folder is full.
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QDir imCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QVERIFY(totAnlegen(imCache));
        QVERIFY(fotoablage::resteEntfernen() >= 1);
        QVERIFY(!imCache.exists(QStringLiteral("klangmal-fotos-tot")));
    }
};

KLANGMAL_TEST_MIT_LAUF(test_fotobytes, "--ablegen", ablegenUndEnden)
#include "test_fotobytes.moc"
