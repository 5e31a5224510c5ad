#pragma once

// Helpers for the tests that record from the real default input: the PulseAudio null sink whose
// monitor is the default source. What pacat plays into the sink is what a worker captures.

#include "dienste.h"
#include "ton/audiosystem.h"
#include "ton/aufnahme.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <unistd.h>

// A test that needs a sound device: the test recording must work.
#define AUDIO_NOETIG()                                                                                  \
    do {                                                                                                \
        const basis::ergebnis<void> probe_ = ton::probeaufnehmen();                                     \
        DIENST_NOETIG(probe_.ok(),                                                                      \
                      QStringLiteral("Kein Tongerät (scripts/dienste.sh: audio_starten): ") + probe_.satz()); \
    } while (0)

namespace audiotest {

inline constexpr double pufferSekunden = double(ton::pufferFrames) / ton::abtastrate;

inline std::vector<qint16> sinus(double hz, double sekunden, double pegel = 0.5)
{
    std::vector<qint16> s(size_t(sekunden * ton::abtastrate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(pegel * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * double(i) / ton::abtastrate)));
    return s;
}

inline int spitze(const std::vector<qint16> &s)
{
    int m = 0;
    for (qint16 x : s)
        m = std::max(m, std::abs(int(x)));
    return m;
}

// Root mean square of [von, bis) in samples.
inline double effektivwert(const std::vector<qint16> &s, size_t von, size_t bis)
{
    bis = std::min(bis, s.size());
    if (von >= bis)
        return 0;
    double summe = 0;
    for (size_t i = von; i < bis; ++i)
        summe += double(s[i]) * s[i];
    return std::sqrt(summe / double(bis - von));
}

// The frequency of a tone surrounded by quiet: from the median distance of upward zero crossings
// over the middle of the stretch where the signal is above half its peak. A dropout of the sound
// server under load changes one distance, not the measure; a wrong rate changes all of them.
inline double frequenz(const std::vector<qint16> &s)
{
    const int schwelle = spitze(s) / 2;
    size_t a = 0, b = s.size();
    while (a < b && std::abs(int(s[a])) < schwelle)
        ++a;
    while (b > a && std::abs(int(s[b - 1])) < schwelle)
        --b;
    const size_t rand = (b - a) / 10;
    a += rand;
    b -= rand;
    // Crossings found by interpolation between the samples around them, for periods of a few samples.
    std::vector<double> durchgaenge;
    for (size_t i = a + 1; i < b; ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            durchgaenge.push_back(double(i - 1) + double(-s[i - 1]) / double(int(s[i]) - int(s[i - 1])));
    if (durchgaenge.size() < 3)
        return 0;
    std::vector<double> perioden;
    for (size_t i = 1; i < durchgaenge.size(); ++i)
        perioden.push_back(durchgaenge[i] - durchgaenge[i - 1]);
    std::nth_element(perioden.begin(), perioden.begin() + std::ptrdiff_t(perioden.size() / 2), perioden.end());
    return ton::abtastrate / perioden[perioden.size() / 2];
}

// How closely `aufgenommen` contains `gespielt`, up to a gain: `gespielt` is cut into blocks of
// 0.1 s, each block is matched at the best lag near the previous one's, and the median of the
// blocks' normalised correlations is returned (1 means the same samples). A single dropout in the
// sound server, which shifts all that follows, thus costs one block, not the whole measure.
inline double aehnlichkeit(const std::vector<qint16> &aufgenommen, const std::vector<qint16> &gespielt)
{
    auto beginn = [](const std::vector<qint16> &s) {
        const int schwelle = std::max(1, spitze(s) / 20);
        return std::ptrdiff_t(std::find_if(s.begin(), s.end(), [&](qint16 x) { return std::abs(int(x)) >= schwelle; }) - s.begin());
    };
    const std::ptrdiff_t block = ton::abtastrate / 10;
    std::ptrdiff_t lag = beginn(aufgenommen) - beginn(gespielt);
    std::ptrdiff_t suche = 400;
    std::vector<double> werte;
    for (std::ptrdiff_t von = 0; von + block <= std::ptrdiff_t(gespielt.size()); von += block) {
        if (effektivwert(gespielt, size_t(von), size_t(von + block)) < 300)
            continue; // a pause between words says nothing about the match
        double beste = 0;
        std::ptrdiff_t besterLag = lag;
        for (std::ptrdiff_t versatz = lag - suche; versatz <= lag + suche; ++versatz) {
            double ag = 0, aa = 0, gg = 0;
            for (std::ptrdiff_t i = von; i < von + block; ++i) {
                const std::ptrdiff_t j = i + versatz;
                const double g = gespielt[size_t(i)];
                const double a = j >= 0 && j < std::ptrdiff_t(aufgenommen.size()) ? aufgenommen[size_t(j)] : 0.0;
                ag += a * g;
                aa += a * a;
                gg += g * g;
            }
            const double r = aa > 0 && gg > 0 ? ag / std::sqrt(aa * gg) : 0.0;
            if (r > beste) {
                beste = r;
                besterLag = versatz;
            }
        }
        werte.push_back(beste);
        lag = besterLag;
        suche = 100;
    }
    if (werte.empty())
        return 0;
    std::nth_element(werte.begin(), werte.begin() + std::ptrdiff_t(werte.size() / 2), werte.end());
    return werte[werte.size() / 2];
}

// Runs a program with explicit arguments, feeds it `ein`, and returns its standard output.
inline QByteArray ausfuehren(const QString &programm, const QStringList &argumente, const QByteArray &ein = {},
                             int frist = 30000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programm, argumente);
    if (!p.waitForStarted(frist))
        return {};
    p.write(ein);
    p.closeWriteChannel();
    if (!p.waitForFinished(frist)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline std::vector<qint16> ausBytes(const QByteArray &b)
{
    std::vector<qint16> s(size_t(b.size()) / sizeof(qint16));
    std::copy_n(b.constData(), s.size() * sizeof(qint16), reinterpret_cast<char *>(s.data()));
    return s;
}

// Decodes an MP3 with the real ffmpeg to 22,050 Hz mono samples.
inline std::vector<qint16> mp3Dekodieren(const QByteArray &mp3)
{
    return ausBytes(ausfuehren(QStringLiteral("ffmpeg"),
                               {"-hide_banner", "-loglevel", "error", "-f", "mp3", "-i", "pipe:0", "-f", "s16le",
                                "-ac", "1", "-ar", QString::number(ton::abtastrate), "pipe:1"},
                               mp3));
}

// The samples of a German phrase spoken by espeak-ng, as 22,050 Hz mono.
inline std::vector<qint16> sprache(const QString &text)
{
    const QByteArray wav = ausfuehren(QStringLiteral("espeak-ng"), {"-v", "de", "--stdout", text});
    if (wav.isEmpty())
        return {};
    return ausBytes(ausfuehren(QStringLiteral("ffmpeg"),
                               {"-hide_banner", "-loglevel", "error", "-i", "pipe:0", "-f", "s16le", "-ac", "1",
                                "-ar", QString::number(ton::abtastrate), "pipe:1"},
                               wav));
}

// Plays samples into the default sink through pacat, a client of its own, without waiting.
class einspielen
{
public:
    explicit einspielen(const std::vector<qint16> &s)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("pacat"), {"--playback", "--raw", "--format=s16le", "--rate=22050", "--channels=1",
                                          "--latency-msec=200", "--client-name=klangmal-test"});
        gestartet = p.waitForStarted(5000);
        p.write(reinterpret_cast<const char *>(s.data()), qint64(s.size() * sizeof(qint16)));
        p.closeWriteChannel();
    }
    ~einspielen()
    {
        if (!p.waitForFinished(30000))
            p.kill();
        p.waitForFinished();
    }
    bool gestartet = false;

private:
    QProcess p;
};

// Collects what is written to file descriptor 2 (by us and by child processes) while it lives.
class stderrMitschnitt
{
public:
    stderrMitschnitt()
    {
        datei.open();
        std::fflush(stderr);
        alt = dup(STDERR_FILENO);
        dup2(datei.handle(), STDERR_FILENO);
    }
    ~stderrMitschnitt() { ende(); }
    QByteArray ende()
    {
        if (alt >= 0) {
            std::fflush(stderr);
            dup2(alt, STDERR_FILENO);
            close(alt);
            alt = -1;
            QFile f(datei.fileName());
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll();
        }
        return text;
    }

private:
    QTemporaryFile datei;
    int alt = -1;
    QByteArray text;
};

inline bool warteFertig(const std::shared_ptr<ton::aufnahme> &a, int ms = 20000)
{
    return QTest::qWaitFor([&] { return a->fertig(); }, ms);
}

// How a page carries a recording, and back.
inline QByteArray alsDataUrl(const QByteArray &mp3)
{
    return "data:audio/mp3;base64," + mp3.toBase64();
}

inline QByteArray mp3AusDataUrl(const QByteArray &url)
{
    const QByteArray kopf = "data:audio/mp3;base64,";
    if (!url.startsWith(kopf))
        return {};
    return QByteArray::fromBase64(url.mid(kopf.size()), QByteArray::AbortOnBase64DecodingErrors);
}

// A converter stand-in: a shell script with the given body.
inline QString skript(QTemporaryDir &ordner, const QString &name, const QByteArray &rumpf)
{
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + rumpf + "\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return pfad;
}

} // namespace audiotest
