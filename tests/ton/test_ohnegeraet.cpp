// Without a sound device: run with PULSE_SERVER set to an address where no sound server answers.
// Nothing crashes, the point gets no sound, and each failure is one line on stderr saying why.

#include "audiotest.h"

#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

using namespace ton;

using namespace audiotest;

namespace {

// The only line of `ausgabe`, or an empty text when there is not exactly one.
QByteArray einzigeZeile(const QByteArray &ausgabe)
{
    const QList<QByteArray> zeilen = ausgabe.trimmed().split('\n');
    return ausgabe.count('\n') == 1 && zeilen.size() == 1 ? zeilen.front() : QByteArray();
}

} // namespace

class test_ohnegeraet : public QObject
{
    Q_OBJECT

    audiosystem audio;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariableIsSet("PULSE_SERVER"));
        QVERIFY2(audio.bereit(), qPrintable(audio.fehler()));
    }

    void probe()
    {
        stderrMitschnitt mitschnitt;
        {
            aufnahmestelle stelle;
            stelle.probeaufnahme();
        } // joins the test recording
        const QByteArray zeile = einzigeZeile(mitschnitt.ende());
        QVERIFY2(zeile.startsWith("Klangmal: Die Probeaufnahme schlug fehl: "), zeile.constData());
        QVERIFY(zeile.contains("Eingabegerät"));
    }

    void arbeiter()
    {
        stderrMitschnitt mitschnitt;
        aufnahmestelle stelle;
        auto a = stelle.neu();
        a->schalter = true;
        a->start();
        QVERIFY(warteFertig(a, 5000));
        const QByteArray zeile = einzigeZeile(mitschnitt.ende());
        QVERIFY(a->aufnahmeFehlgeschlagen());
        QVERIFY(!a->ton());
        QVERIFY(a->mp3().isEmpty());
        QVERIFY2(zeile.startsWith("Klangmal: Keine Aufnahme: "), zeile.constData());
    }

    void wiedergabe()
    {
        std::atomic<bool> gemeldet{false};
        QString text; // written once, before gemeldet
        abspieler spieler([&](const QString &t) {
            text = t;
            gemeldet = true;
        });
        spieler.abspielen(std::make_shared<const klang>(klang{sinus(440, 1.0)}));
        QVERIFY(QTest::qWaitFor([&] { return gemeldet.load(); }, 10000));
        QVERIFY(!spieler.spielt());
        QVERIFY2(text.startsWith(QStringLiteral("Keine Wiedergabe: ")) && text.endsWith(u'.'), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(test_ohnegeraet)
#include "test_ohnegeraet.moc"
