// Normalising and MP3 encoding with the real ffmpeg; no sound device needed.

#include "audiotest.h"
#include "datei.h"

#include "basis/mp3rahmen.h"
#include "ton/konverter.h"

#include <QElapsedTimer>

using namespace ton;

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

void speicherspitzeZuruecksetzen()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

class test_konverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalisieren_data()
    {
        QTest::addColumn<QList<int>>("ein");
        QTest::addColumn<QList<int>>("aus");
        // 32767 * 10^(-0.1/20) = 32391.92: the loudest sample becomes 32392 in magnitude.
        QTest::newRow("stille bleibt stille") << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("leise positive spitze") << QList<int>{100, -50, 0} << QList<int>{32392, -16196, 0};
        QTest::newRow("negative spitze") << QList<int>{-1000, 500, 1} << QList<int>{-32392, 16196, 32};
        QTest::newRow("kleinste zahl") << QList<int>{-32768, 32767} << QList<int>{-32392, 32391};
        QTest::newRow("zu laut wird leiser") << QList<int>{32767, 0} << QList<int>{32392, 0};
        QTest::newRow("leer") << QList<int>{} << QList<int>{};
    }
    void normalisieren()
    {
        QFETCH(QList<int>, ein);
        QFETCH(QList<int>, aus);
        const klang k = normalisiert(std::vector<qint16>(ein.begin(), ein.end()));
        QCOMPARE(QList<int>(k.samples.begin(), k.samples.end()), aus);
    }

    // A second of 440 Hz through the real ffmpeg comes back as an MP3 of about the same length
    // and the same pitch.
    void mp3()
    {
        const klang ton = normalisiert(sinus(440, 1.0));
        const basis::ergebnis<QByteArray> k = alsMp3(ton, QString(), 60s);
        QVERIFY2(k.satz().isEmpty(), qPrintable(k.satz()));
        QVERIFY(k->size() > 1000);
        const std::vector<qint16> zurueck = mp3Dekodieren(*k);
        QVERIFY(std::abs(double(zurueck.size()) - double(ton.samples.size())) <= 2304);
        QVERIFY(std::abs(frequenz(zurueck) - 440.0) < 3.0);
        QVERIFY(spitze(zurueck) > 25000);
    }

    // The other way: an MP3 of the real ffmpeg decodes back to the capture rate, same length and
    // pitch. What cannot be decoded, or a converter writing without end, gives a reason instead.
    void ausMp3ZurueckGelesen()
    {
        const klang ton = normalisiert(sinus(440, 1.0));
        const basis::ergebnis<QByteArray> k = alsMp3(ton, QString(), 60s);
        QVERIFY(k);
        const basis::ergebnis<klang> d = ausMp3(*k, QString(), 60s);
        QVERIFY2(d.satz().isEmpty(), qPrintable(d.satz()));
        QVERIFY(std::abs(double((*d).samples.size()) - double(ton.samples.size())) <= 2304);
        QVERIFY(std::abs(frequenz((*d).samples) - 440.0) < 3.0);

        QVERIFY(!ausMp3({}, QString(), 60s).satz().isEmpty());
        const basis::ergebnis<klang> kaputt = ausMp3(QByteArray(5000, 'x'), QString(), 60s);
        QVERIFY(!kaputt);
        QVERIFY2(!kaputt.satz().isEmpty(), "kein Grund");
#ifndef Q_OS_WIN // the stand-in is a shell script
        QTemporaryDir ordner;
        const QString endlos = skript(ordner, "konverter", "cat >/dev/null; head -c 300000000 /dev/zero");
        const basis::ergebnis<klang> zuViel = ausMp3(*k, endlos, 10s);
        QVERIFY(!zuViel);
        QVERIFY2(zuViel.satz().contains(QStringLiteral("lieferte mehr als")), qPrintable(zuViel.satz()));
#endif
    }

    void leererKlang()
    {
        const basis::ergebnis<QByteArray> k = alsMp3(klang{}, QString(), 60s);
        QVERIFY(!k);
        QVERIFY(!k.satz().isEmpty());
    }

    // A converter that is missing, fails, hangs, writes without end or writes something else than
    // an MP3 gives no MP3 but a reason, which carries the last line of its error output. One that
    // hangs is killed when its time is up, one that writes too much as soon as it has, and the
    // memory taken meanwhile stays small.
    void konverterFehler_data()
    {
#ifdef Q_OS_WIN
        QSKIP("Die Ersatzkonverter sind Shell-Skripte.");
#endif
        QTest::addColumn<QByteArray>("rumpf"); // empty: no such program
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("frist");        // ms: short for those that hang, ample for the real ffmpeg
        const QByteArray ffmpeg = "ffmpeg -hide_banner -loglevel error -f s16le -ar 22050 -ac 1 -i pipe:0 ";
        QTest::newRow("fehlt") << QByteArray() << "lässt sich nicht starten" << 1500;
        QTest::newRow("endet mit 1") << QByteArray("cat >/dev/null; echo 'kaputt: Testfehler' >&2; exit 1")
                                     << "endete mit dem Status 1 (kaputt: Testfehler)" << 1500;
        QTest::newRow("liefert nichts") << QByteArray("cat >/dev/null; exit 0") << "lieferte keine Daten" << 1500;
        QTest::newRow("haengt") << QByteArray("sleep 30") << "war nach 1,5 s nicht fertig" << 1500;
        QTest::newRow("haengt ohne zu lesen") << QByteArray("exec sleep 30") << "war nach 1,5 s nicht fertig" << 1500;
        QTest::newRow("schreibt zu viel") << QByteArray("cat >/dev/null; head -c 300000000 /dev/zero")
                                          << "lieferte mehr als" << 1500;
        QTest::newRow("schreibt Zufall") << QByteArray("cat >/dev/null; head -c 20000 /dev/urandom")
                                         << "lieferte keine MP3-Datei" << 1500;
        QTest::newRow("bricht ab") << ffmpeg + "-f mp3 pipe:1 | head -c 5000" << "lieferte keine MP3-Datei" << 30000;
        QTest::newRow("WAV statt MP3") << ffmpeg + "-f wav pipe:1" << "lieferte keine MP3-Datei" << 30000;
    }
    void konverterFehler()
    {
        QFETCH(QByteArray, rumpf);
        QFETCH(QString, meldung);
        QFETCH(int, frist);
        QTemporaryDir ordner;
        const QString programm = rumpf.isEmpty() ? ordner.filePath("gibtsnicht") : skript(ordner, "konverter", rumpf);
        const klang ton = normalisiert(sinus(440, 3.0));
        speicherspitzeZuruecksetzen();
        const qint64 vorher = statusKb("VmRSS");
        QElapsedTimer uhr;
        uhr.start();
        const basis::ergebnis<QByteArray> k = alsMp3(ton, programm, std::chrono::milliseconds(frist));
        const qint64 dauer = uhr.elapsed();
        const qint64 zuwachs = statusKb("VmHWM") - vorher;
        qInfo("%lld ms, %lld kB mehr Speicher", dauer, zuwachs);
        QVERIFY(!k);
        QVERIFY2(k.satz().startsWith(QStringLiteral("Der Konverter „%1“ ").arg(programm)), qPrintable(k.satz()));
        QVERIFY2(k.satz().contains(meldung), qPrintable(k.satz()));
        QVERIFY2(dauer < frist + 8000, qPrintable(QString::number(dauer)));
        QVERIFY2(zuwachs < 64 * 1024, qPrintable(QStringLiteral("%1 kB mehr Speicher").arg(zuwachs)));
    }

    // The bound on the converter's output leaves room for any MP3 of the sound, and two minutes
    // stay within a few MB.
    void obergrenze()
    {
#ifdef Q_OS_WIN
        QSKIP("Braucht ffmpegs Quellen aus lavfi, die ffmpeg.exe für Windows (nur für Klangmal gebaut) nicht hat.");
#endif
        QVERIFY(mp3Obergrenze(size_t(120 * abtastrate)) < 5'000'000);
        // The most an MP3 can carry: 320 kbit/s at 48 kHz, here of noise.
        const QByteArray rauschen = ausfuehren(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "anoisesrc=d=20:r=48000", "-ac", "1",
             "-b:a", "320k", "-f", "mp3", "pipe:1"});
        QVERIFY(rauschen.size() > 750'000);
        QVERIFY(basis::istMp3(rauschen));
        QVERIFY2(rauschen.size() < mp3Obergrenze(size_t(20 * abtastrate)), qPrintable(QString::number(rauschen.size())));
    }

    // MP3 files as the real ffmpeg writes them are taken, at any length and rate; other bytes,
    // and MP3s cut short or spoilt in a frame header, are not.
    void mp3Erkennen_data()
    {
#ifdef Q_OS_WIN
        QSKIP("Braucht ffmpegs Quellen aus lavfi, die ffmpeg.exe für Windows (nur für Klangmal gebaut) nicht hat.");
#endif
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<bool>("mp3");
        const klang sekunde = normalisiert(sinus(440, 1.0));
        const QByteArray echt = *alsMp3(sekunde, QString(), 60s);
        QVERIFY(!echt.isEmpty());
        auto kodiert = [](const QStringList &argumente) {
            return ausfuehren(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-f", "lavfi"} + argumente);
        };
        QTest::newRow("eine Sekunde") << echt << true;
        QTest::newRow("ein Puffer") << *alsMp3(klang{std::vector<qint16>(pufferFrames, 0)}, QString(), 60s) << true;
        QTest::newRow("44,1 kHz Stereo") << kodiert({"-i", "sine=f=440:d=2:r=44100", "-ac", "2", "-f", "mp3", "pipe:1"}) << true;
        QTest::newRow("8 kHz") << kodiert({"-i", "sine=f=440:d=2:r=8000", "-f", "mp3", "pipe:1"}) << true;
        QTest::newRow("mit ID3v1") << kodiert({"-i", "sine=f=440:d=1:r=22050", "-write_id3v1", "1", "-f", "mp3", "pipe:1"}) << true;
        // The first frame follows the ID3 tag, whose size is in its bytes 6 to 9, seven bits each.
        QVERIFY(echt.startsWith("ID3"));
        const qsizetype erster = 10 + ((echt[6] & 0x7f) << 21 | (echt[7] & 0x7f) << 14 | (echt[8] & 0x7f) << 7 | (echt[9] & 0x7f));
        QTest::newRow("leer") << QByteArray() << false;
        QTest::newRow("nur ID3") << echt.left(erster) << false;
        QTest::newRow("abgeschnitten") << echt.left(echt.size() - 50) << false;
        QTest::newRow("angehängt") << echt + QByteArray(7, 'x') << false;
        QTest::newRow("ein Byte fehlt") << QByteArray(echt).remove(echt.size() / 2, 1) << false;
        QByteArray kopf = echt;
        kopf[erster + 2] = char(0xf0 | (kopf[erster + 2] & 0x0f)); // bit rate index 15, which is none
        QTest::newRow("Rahmenkopf verdorben") << kopf << false;
        QTest::newRow("Zufall") << ausfuehren(QStringLiteral("head"), {"-c", "20000", "/dev/urandom"}) << false;
        QTest::newRow("WAV") << kodiert({"-i", "sine=f=440:d=1:r=22050", "-f", "wav", "pipe:1"}) << false;
        QTest::newRow("Ogg") << kodiert({"-i", "sine=f=440:d=1:r=22050", "-c:a", "flac", "-f", "ogg", "pipe:1"}) << false;
    }
    void mp3Erkennen()
    {
        QFETCH(QByteArray, daten);
        QFETCH(bool, mp3);
        QCOMPARE(basis::istMp3(daten), mp3);
    }
};

QTEST_GUILESS_MAIN(test_konverter)
#include "test_konverter.moc"
