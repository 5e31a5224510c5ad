/*
 * Checks writing and reading of the file that holds a converter path, using real files in a
 * temporary folder per test. Text goes through pfadangabeSchreiben() and pfadangabeLesen(), while
 * bytesVon() looks at the raw bytes on disk, so an error made alike in both directions would still
 * show.
 */
#include "start/pfadangabe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace start;

class test_pfadangabe : public QObject
{
    Q_OBJECT

private:
    static QByteArray bytesVon(const QString &datei)
    {
        QFile f(datei);
        // The marker keeps a file that cannot be opened distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }

private Q_SLOTS:
    // Written as it is, in the 8-bit encoding, nothing added; read back the same.
    void rundreise_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("Umlaute und Leerzeichen") << QStringLiteral("/home/jörg/Meine Programme/Töne ä ö ü ß/ffmpeg");
        QTest::newRow("Windows-Pfad") << QStringLiteral("C:\\Programme\\Übersetzer\\bin\\ffmpeg.exe");
        // Guards against trimming: the leading blank and the trailing blank with \r\n belong to
        // the expected value.
        QTest::newRow("Zeilenende und Leerzeichen bleiben") << QStringLiteral(" C:\\ffmpeg.exe \r\n");
    }

    void rundreise()
    {
        QFETCH(QString, pfad);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString datei = dir.filePath(pfadangabeName);

        QVERIFY(pfadangabeSchreiben(datei, pfad));
        QCOMPARE(bytesVon(datei), pfad.toLocal8Bit());
        const basis::ergebnis<QString> inhalt = pfadangabeLesen(datei);
        QVERIFY(inhalt);
        QCOMPARE(*inhalt, pfad);
    }

    // A file from an earlier version or a text editor, ending in a line break: used unchanged.
    void fremdeDatei()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString datei = dir.filePath(pfadangabeName);
        const QString pfad = QStringLiteral("D:\\Werkzeuge für Ton\\ffmpeg.exe\n");
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pfad.toLocal8Bit());
        // Closing flushes the buffered bytes, so the read below sees the whole content.
        f.close();

        const basis::ergebnis<QString> inhalt = pfadangabeLesen(datei);
        QVERIFY(inhalt);
        QCOMPARE(*inhalt, pfad);
    }

    void ueberschreibtGanz()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString datei = dir.filePath(pfadangabeName);
        QVERIFY(pfadangabeSchreiben(datei, QStringLiteral("C:\\ein\\sehr\\langer\\alter\\Pfad\\ffmpeg.exe")));
        // The second path is shorter than the first; without truncation the tail of the old one
        // would remain after "C:\f.exe".
        QVERIFY(pfadangabeSchreiben(datei, QStringLiteral("C:\\f.exe")));
        QCOMPARE(bytesVon(datei), QByteArray("C:\\f.exe"));
    }

    // Failures come back as German sentences; a path the encoding cannot carry is not written
    // at all, so the old file stays.
    void fehler()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString datei = dir.filePath(pfadangabeName);
        QVERIFY(pfadangabeSchreiben(datei, QStringLiteral("C:\\alt.exe")));

        // 0xD800 is the first half of a surrogate pair without its second half, so it stands for
        // no character and cannot be encoded.
        const QString kaputt = QStringLiteral("C:\\a") + QChar(0xD800) + QStringLiteral(".exe");
        QVERIFY(pfadangabeSchreiben(datei, kaputt).satz().contains(QLatin1String("Textkodierung")));
        // The refusal has to come before the file is opened for truncation or replaced, or the old
        // path would be lost.
        QCOMPARE(bytesVon(datei), QByteArray("C:\\alt.exe"));

        // The folder "fehlt" was not created, so the file cannot be made inside it.
        QVERIFY(pfadangabeSchreiben(dir.filePath(QStringLiteral("fehlt/pfadangabe.txt")), QStringLiteral("x"))
                    .satz().contains(QLatin1String("nicht schreiben")));
        const basis::ergebnis<QString> fehlt = pfadangabeLesen(dir.filePath(QStringLiteral("fehlt.txt")));
        QVERIFY(!fehlt);
        QVERIFY(fehlt.satz().contains(QLatin1String("nicht lesen")));
    }
};

QTEST_GUILESS_MAIN(test_pfadangabe)
#include "test_pfadangabe.moc"
