// The recording worker against the real default input and the real ffmpeg:
//  - delay from start() to the first captured frame (target: at most 60 ms with PortAudio
//    already initialised), also without the library held, for comparison;
//  - delay from clearing the switch to the end of capture (target: at most one buffer, 46 ms);
//  - the comment key's whole road, from the session's press (its undo step included) to the first
//    captured frame, against the worker's own start above;
//  - encoding time of a 60-second recording, as a ratio to ffmpeg encoding the same WAV file from
//    the command line in the same run (target: at most 1.2).
// Needs the sound device: source scripts/lib.sh scripts/dienste.sh; audio_starten.

#include "ablauf/arbeitssitzung.h"
#include "ablauf/tonaufnahme.h"
#include "bild/fotoladen.h"
#include "modell/spaltenansicht.h"
#include "ton/audiosystem.h"
#include "ton/aufnahme.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using uhr = std::chrono::steady_clock;

namespace {

double ms(uhr::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct reihe
{
    std::vector<double> werte;
    void drucken(const char *name) const
    {
        std::vector<double> w = werte;
        std::sort(w.begin(), w.end());
        std::printf("%-58s median %6.1f ms  min %6.1f  max %6.1f  (n=%zu)\n", name, w[w.size() / 2], w.front(),
                    w.back(), w.size());
    }
};

// One worker run: switch on for `dauer`, then off. Adds its delays to the rows.
bool lauf(ton::aufnahmestelle &stelle, uhr::duration dauer, reihe &bisStrom, reihe &bisErstesFrame, reihe &bisEnde,
          reihe *bisKlang = nullptr)
{
    auto a = stelle.neu();
    a->schalter = true;
    a->start();
    std::this_thread::sleep_for(dauer);
    const auto aus = uhr::now();
    a->schalter = false;
    a->abwarten(60s);
    if (a->aufnahmeFehlgeschlagen())
        return false;
    const ton::aufnahme::zeitpunkte m = a->messung();
    // The first read returns when 1,024 frames have arrived: the first of them came one buffer earlier.
    const auto puffer = std::chrono::duration_cast<uhr::duration>(std::chrono::duration<double>(double(ton::pufferFrames) / ton::abtastrate));
    bisStrom.werte.push_back(ms(m.stromLaeuft - m.gestartet));
    bisErstesFrame.werte.push_back(ms(m.ersterPuffer - puffer - m.gestartet));
    bisEnde.werte.push_back(ms(m.aufnahmeEnde - aus));
    if (bisKlang) // the sound the journal writes at once: the stream closed, the samples normalised
        bisKlang->werte.push_back(ms(m.normalisiert - aus));
    return true;
}

// 60 s that keep an encoder as busy as speech: a gliding voice with harmonics, syllable-like
// loudness and some noise.
ton::klang sechzigSekunden()
{
    std::mt19937 zufall(7);
    std::normal_distribution<double> rauschen(0.0, 0.02);
    std::vector<qint16> s(size_t(60 * ton::abtastrate));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / ton::abtastrate;
        const double grund = 140.0 + 40.0 * std::sin(2 * std::numbers::pi * 0.7 * t);
        phase += 2 * std::numbers::pi * grund / ton::abtastrate;
        const double silbe = std::max(0.0, std::sin(2 * std::numbers::pi * 4.0 * t));
        double x = 0;
        for (int h = 1; h <= 8; ++h)
            x += std::sin(h * phase) / h;
        s[i] = qint16(std::clamp(10000.0 * (silbe * x * 0.5 + rauschen(zufall)), -32768.0, 32767.0));
    }
    return ton::normalisiert(std::move(s));
}

QByteArray wav(const ton::klang &k)
{
    const auto n = quint32(k.samples.size() * 2);
    QByteArray b;
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); };
    b.append("RIFF");
    u32(36 + n);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(ton::abtastrate));
    u32(quint32(ton::abtastrate * 2));
    u16(2);
    u16(16);
    b.append("data");
    u32(n);
    b.append(reinterpret_cast<const char *>(k.samples.data()), qsizetype(n));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int laeufe = 15;
    ton::aufnahmestelle stelle;

    // Without the library held, each worker initialises PortAudio from scratch.
    reihe ohneStrom, ohneErstes, ohneEnde;
    for (int i = 0; i < 3; ++i)
        if (!lauf(stelle, 400ms, ohneStrom, ohneErstes, ohneEnde)) {
            std::printf("Keine Aufnahme möglich: %s\n", qPrintable(ton::probeaufnehmen().satz()));
            return 1;
        }

    QElapsedTimer init;
    init.start();
    ton::audiosystem audio;
    const double ctorMs = double(init.nsecsElapsed()) / 1e6;
    if (!audio.bereit())
        return 1;
    const double initMs = double(init.nsecsElapsed()) / 1e6;
    stelle.probeaufnahme();

    reihe strom, erstes, ende, klangDa;
    std::mt19937 zufall(1);
    for (int i = 0; i < laeufe; ++i)
        lauf(stelle, std::chrono::milliseconds(300 + zufall() % 400), strom, erstes, ende, &klangDa);

    // The key's road through the session: left Strg pressed over free spots of one photo.
    reihe taste;
    {
        QTemporaryDir sitzungsordner;
        qputenv("XDG_DATA_HOME", sitzungsordner.filePath("daten").toUtf8()); // its journal goes there
        const QString bild = sitzungsordner.filePath("foto.png");
        QImage b(1600, 1200, QImage::Format_RGB32);
        b.fill(Qt::gray);
        if (!b.save(bild))
            return 1;
        ablauf::arbeitssitzung s(bild::fotolisteLaden({bild}, nullptr), QString());
        const modell::spaltenansicht v = modell::spaltenansicht::von(s.zustand().f, 1344);
        const auto puffer = std::chrono::duration_cast<uhr::duration>(std::chrono::duration<double>(double(ton::pufferFrames) / ton::abtastrate));
        for (int i = 0; i < laeufe; ++i) {
            const auto gedrueckt = uhr::now();
            if (!s.druecken(basis::linkeTaste::strg, v, 80 + 80 * i, 300))
                return 1;
            std::this_thread::sleep_for(300ms);
            s.loslassen(basis::linkeTaste::strg);
            const std::shared_ptr<ton::aufnahme> a = ablauf::arbeiterVon(s.zustand().p.aufnahme(i));
            if (!a || !a->abwarten(60s) || a->aufnahmeFehlgeschlagen())
                return 1;
            taste.werte.push_back(ms(a->messung().ersterPuffer - puffer - gedrueckt));
        }
    }

    std::printf("audiosystem constructor (returns at once):                  %6.1f ms\n", ctorMs);
    std::printf("PortAudio initialise, once at start on its own thread:     %6.1f ms\n", initMs);
    ohneStrom.drucken("start -> stream running (library not held)");
    ohneErstes.drucken("start -> first captured frame (library not held)");
    strom.drucken("start -> stream running (library held)");
    erstes.drucken("start -> first captured frame (library held; target 60)");
    ende.drucken("switch cleared -> end of capture (target 46)");
    klangDa.drucken("switch cleared -> sound published");
    taste.drucken("key pressed (session) -> first captured frame");

    // Encoding: our pipe to the converter against ffmpeg encoding the same WAV file.
    const ton::klang k = sechzigSekunden();
    QTemporaryDir ordner;
    QFile datei(ordner.filePath("sechzig.wav"));
    if (!datei.open(QIODevice::WriteOnly) || datei.write(wav(k)) < 0)
        return 1;
    datei.close();
    reihe unser, kommandozeile;
    qsizetype mp3Bytes = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer u;
        u.start();
        const basis::ergebnis<QByteArray> r = ton::alsMp3(k, QString(), 60s);
        unser.werte.push_back(double(u.nsecsElapsed()) / 1e6);
        if (!r) {
            std::printf("Kodieren fehlgeschlagen: %s\n", qPrintable(r.satz()));
            return 1;
        }
        mp3Bytes = r->size();

        QProcess p;
        u.restart();
        p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", datei.fileName(),
                                           ordner.filePath("sechzig.mp3")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return 1;
        kommandozeile.werte.push_back(double(u.nsecsElapsed()) / 1e6);
    }
    unser.drucken("encode 60 s: alsMp3 through pipes");
    kommandozeile.drucken("encode 60 s: ffmpeg -i file.wav file.mp3");
    std::sort(unser.werte.begin(), unser.werte.end());
    std::sort(kommandozeile.werte.begin(), kommandozeile.werte.end());
    std::printf("ratio of medians (target 1.2): %.2f   MP3 %lld bytes, file %lld bytes\n",
                unser.werte[2] / kommandozeile.werte[2], (long long)mp3Bytes,
                (long long)QFile(ordner.filePath("sechzig.mp3")).size());
    return 0;
}
