// The receiver's page in Chromium with twenty 24-MP photos, one point on each: one layout pass
// (anpassen), a click to the recording's "playing", the time until the first and every photo is
// drawn sharp, and the browser's peak memory (up to load it is the engine's reading of the page,
// before the block runs), for the page with this version's block against the same page with the
// first version's block (which let the canvas draw the full photos) and with the second's, in
// the same run.
//   empfaenger_bench [ANZAHL]   (needs chromium and tests/browser's npm packages)
#include "benchfotos.h"

#include "ablauf/speichern.h"
#include "basis/kindprozess.h"
#include "bild/fotoladen.h"
#include "modell/fotoliste.h"
#include "seite/empfaengerteil.h"
#include "seite/fotoformat.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page with an earlier version's block (from its golden page) instead of this one's, with the
// data lines of this one's.
QByteArray fruehereFassung(const QByteArray &seite, int fassung)
{
    const QByteArray golden =
        lesen(QStringLiteral(KLANGMAL_QUELLEN "/tests/seite/golden/fassung%1/ein_foto_ohne_punkte.html").arg(fassung));
    const qsizetype a = seite::empfaengerteilAnfang(golden), b = seite::empfaengerteilAnfang(seite);
    QByteArray alt = golden.sliced(a, golden.indexOf("</body>", a) - a);
    const QByteArray neu = seite.sliced(b, seite.indexOf("</body>", b) - b);
    for (const QByteArray anfang : {"var kmFoto = ", "var kmFarbe = ", "var kmDauer = "}) {
        const auto zeile = [&](const QByteArray &text) {
            const qsizetype von = text.indexOf(anfang);
            return text.sliced(von, text.indexOf('\n', von) - von);
        };
        alt.replace(zeile(alt), zeile(neu));
    }
    return seite.first(b) + alt + seite.sliced(seite.indexOf("</body>", b));
}

QJsonObject messen(const QString &seite)
{
    basis::kindauftrag a;
    a.wer = QStringLiteral("Die Messung im Browser");
    a.programm = QStringLiteral("node");
    a.argumente = {QStringLiteral(KLANGMAL_QUELLEN "/bench/empfaenger_messen.mjs"), seite};
    a.frist = std::chrono::minutes(5);
    basis::ergebnis<QByteArray> aus = basis::kindprozessAusfuehren(a).alsErgebnis();
    if (!aus) {
        std::fprintf(stderr, "%s\n", qPrintable(aus.satz()));
        return {};
    }
    return QJsonDocument::fromJson(*aus).object();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int anzahl = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir ordner;
    const QStringList pfade = benchFotos(anzahl);
    std::vector<modell::fotoliste::unbrauchbar> fehler;
    const modell::fotoliste f = bild::fotolisteLaden(pfade, &fehler);
    const QByteArray mp3 = minuteMp3();
    if (!fehler.empty() || mp3.isEmpty())
        return 1;
    std::vector<seite::seitenpunkt> punkte;
    for (int i = 0; i < anzahl; ++i)
        punkte.push_back({{i, 0.5, 0.5, QStringLiteral("#a00000")}, mp3});
    const QString nachher = ordner.filePath(QStringLiteral("nachher.html"));
    const QString vorher = ordner.filePath(QStringLiteral("vorher.html"));
    const QString zweite = ordner.filePath(QStringLiteral("fassung2.html"));
    if (!ablauf::seiteSpeichern(nachher, seite::seitenfotos(f), punkte, seite::zeilenende::lf))
        return 1;
    for (const auto &[pfad, fassung] : {std::pair{vorher, 1}, std::pair{zweite, 2}}) {
        QFile alt(pfad);
        if (!alt.open(QIODevice::WriteOnly) || alt.write(fruehereFassung(lesen(nachher), fassung)) < 0)
            return 1;
    }
    std::printf("%d Fotos von 6000 x 4000, je ein Punkt; Seite %.0f MB; Chromium, devicePixelRatio 1, 1280 x 900\n",
                anzahl, double(QFile(nachher).size()) / 1e6);

    const QJsonObject v = messen(vorher), z = messen(zweite), n = messen(nachher);
    if (v.isEmpty() || z.isEmpty() || n.isEmpty())
        return 1;
    std::printf("%-34s %13s %13s %15s\n", "", "Fassung 1", "Fassung 2", "diese Fassung");
    const auto zeile = [&](const char *was, const char *schluessel, const char *einheit) {
        const QLatin1String s(schluessel);
        const double a = v[s].toDouble(), b = z[s].toDouble(), c = n[s].toDouble();
        std::printf("%-34s %10.1f %s %10.1f %s %10.1f %s   (%.2fx gegen Fassung 1)\n", was, a, einheit, b, einheit, c, einheit,
                    c / a);
    };
    zeile("load", "laden", "ms");
    zeile("erstes Foto scharf", "erstes", "ms");
    zeile("alle Fotos scharf", "gezeichnet", "ms");
    zeile("anpassen() (Median von 10)", "anpassen", "ms");
    zeile("Klick bis playing (Median von 10)", "klick", "ms");
    zeile("Spitzenspeicher bis load", "spitzeGeladen", "MB");
    zeile("Spitzenspeicher nach load", "spitzeNachLoad", "MB");
    zeile("Spitzenspeicher bis gezeichnet", "spitzeGezeichnet", "MB");
    zeile("Spitzenspeicher des Browsers", "spitzeMb", "MB");
    zeile("Speicher des Browsers am Ende", "endeMb", "MB");
    return 0;
}
