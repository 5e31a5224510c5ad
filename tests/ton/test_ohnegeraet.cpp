// Without a sound device: run with PULSE_SERVER set to an address where no sound server answers.
// Nothing crashes, the point gets no sound, and each failure is one line on stderr saying why.

#include "audiotest.h"

#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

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
        abspieler spieler;
        const ergebnis<void> e = spieler.abspielen(std::make_shared<const klang>(klang{sinus(440, 1.0)}));
        QVERIFY(!spieler.spielt());
        QVERIFY(!e.ok());
        QVERIFY2(e.satz().startsWith(QStringLiteral("Keine Wiedergabe: ")) && e.satz().endsWith(u'.'), qPrintable(e.satz()));
    }
};

QTEST_GUILESS_MAIN(test_ohnegeraet)
#include "test_ohnegeraet.moc"
