// Normalising and MP3 encoding with the real ffmpeg; no sound device needed.

#include "audiotest.h"

#include "ton/konverter.h"

#include <QElapsedTimer>

using namespace audiotest;
using namespace std::chrono_literals;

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
        const kodierergebnis k = alsMp3(ton, QString(), 60s);
        QVERIFY2(k.fehler.isEmpty(), qPrintable(k.fehler));
        QVERIFY(k.mp3.size() > 1000);
        const std::vector<qint16> zurueck = mp3Dekodieren(k.mp3);
        QVERIFY(std::abs(double(zurueck.size()) - double(ton.samples.size())) <= 2304);
        QVERIFY(std::abs(frequenz(zurueck) - 440.0) < 3.0);
        QVERIFY(spitze(zurueck) > 25000);
    }

    void dataurl()
    {
        const QByteArray mp3("\xff\xfb\x90\x00 MP3?", 9);
        const QByteArray url = mp3DataUrl(mp3);
        QCOMPARE(url, QByteArray("data:audio/mp3;base64,//uQACBNUDM/"));
        QCOMPARE(mp3AusDataUrl(url), mp3);
    }

    void leererKlang()
    {
        const kodierergebnis k = alsMp3(klang{}, QString(), 60s);
        QVERIFY(k.mp3.isEmpty());
        QVERIFY(!k.fehler.isEmpty());
    }

    // A converter that is missing, fails or hangs gives no MP3 but a reason; its error output
    // reaches our stderr, and a hanging one is killed when its time is up.
    void konverterFehler_data()
    {
        QTest::addColumn<QByteArray>("rumpf"); // empty: no such program
        QTest::addColumn<QByteArray>("meldung");
        QTest::newRow("fehlt") << QByteArray() << QByteArray();
        QTest::newRow("endet mit 1") << QByteArray("cat >/dev/null; echo 'kaputt: Testfehler' >&2; exit 1")
                                     << QByteArray("kaputt: Testfehler");
        QTest::newRow("liefert nichts") << QByteArray("cat >/dev/null; exit 0") << QByteArray();
        QTest::newRow("haengt") << QByteArray("sleep 30") << QByteArray();
        QTest::newRow("haengt ohne zu lesen") << QByteArray("exec sleep 30") << QByteArray();
    }
    void konverterFehler()
    {
        QFETCH(QByteArray, rumpf);
        QFETCH(QByteArray, meldung);
        QTemporaryDir ordner;
        const QString programm = rumpf.isEmpty() ? ordner.filePath("gibtsnicht") : skript(ordner, "konverter", rumpf);
        const klang ton = normalisiert(sinus(440, 3.0));
        stderrMitschnitt mitschnitt;
        QElapsedTimer uhr;
        uhr.start();
        const kodierergebnis k = alsMp3(ton, programm, 1500ms);
        const qint64 dauer = uhr.elapsed();
        const QByteArray fehlerausgabe = mitschnitt.ende();
        QVERIFY(k.mp3.isEmpty());
        QVERIFY(!k.fehler.isEmpty());
        QVERIFY2(dauer < 10000, qPrintable(QString::number(dauer)));
        QVERIFY2(fehlerausgabe.contains(meldung), fehlerausgabe.constData());
    }
};

QTEST_GUILESS_MAIN(test_konverter)
#include "test_konverter.moc"
