// Saving the page for real: the sounds of every point through the real ffmpeg, QSaveFile in
// folders that refuse the file, and points recorded by real workers.
#include "vipsbild.h"
#include "audiotest.h"
#include "ablauf/tonaufnahme.h"
#include "bild/fotoladen.h"

#include "ablauf/speichern.h"
#include "ablauf/toene.h"
#include "bild/bildbibliothek.h"
#include "modell/punkteliste.h"
#include "modell/sitzung.h"
#include "ton/aufnahme.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"
#include "seite/fotoformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vips/vips8>

#include <QElapsedTimer>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace ablauf;

using namespace std::chrono_literals;

namespace {

// The states of a recording that toene() feeds to toeneBeschaffen. A finished MP3 is taken over, a
// bare sound has to be encoded, an empty sound and no sound at all both call for silence, and an
// unfinished one is left out.
enum class tonstand { fertig, nurKlang, leererKlang, nichts, unfertig };

// The array is static so that each call hands out a handle to the same buffer. toene() compares
// the addresses as well as the bytes to show that nothing was copied, and an array built anew per
// call would fail that check.
QByteArray eigenesMp3()
{
    static const QByteArray mp3("Eigen");
    return mp3;
}

// Builds the recording state that stands for t. Only unfertig touches the fertig flag; the other
// cases leave it at its default and differ in whether mp3 or ton is filled.
ton::aufnahmestand machen(tonstand t)
{
    ton::aufnahmestand p;
    switch (t) {
    case tonstand::fertig:
        p.mp3 = eigenesMp3();
        break;
    // Half a second of 440 Hz and no MP3, so the converter has to run. toene() looks for the same
    // length and frequency in the decoded result.
    case tonstand::nurKlang: {
        auto k = std::make_shared<ton::klang>();
        k->samples = audiotest::sinus(440, 0.5);
        p.ton = k;
        break;
    }
    // The sound object exists but has no samples. Testing the pointer alone would take it for a
    // recording, yet it has to end as silence just like nichts.
    case tonstand::leererKlang:
        p.ton = std::make_shared<ton::klang>();
        break;
    case tonstand::nichts:
        break;
    case tonstand::unfertig:
        p.fertig = false;
        break;
    }
    return p;
}

// An MP3 as samples.
std::vector<qint16> abspielen(const QByteArray &mp3)
{
    return audiotest::mp3Dekodieren(mp3);
}

// An encoded picture in the format named by the suffix. The black image supplies only the size of
// 64 by 48; the three constants make it a three-band image of one colour, cast to 8 bits per band.
QByteArray bildBytes(const char *endung)
{
    return vipsKodiert(vips::VImage::black(64, 48).new_from_image(std::vector<double>{200, 120, 40}).cast(VIPS_FORMAT_UCHAR), endung);
}

// A failed check returns from this helper only: the test is marked as failed, but the calling
// function runs on. The file is flushed and closed when datei goes out of scope, so callers can
// read it back at once.
void dateiSchreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    QVERIFY2(datei.open(QIODevice::WriteOnly), qPrintable(datei.errorString()));
    QCOMPARE(datei.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, the same as an empty file. Callers therefore
// compare with content that is not empty, so a missing file fails their check.
QByteArray dateiLesen(const QString &pfad)
{
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

// What keeps seiteSpeichern from finishing. The first is a fault of the photo, the others lie with
// the target folder. With voll the space runs out because the page is too large, with randvoll
// there is none left before saving starts.
enum class hindernis { fotoKaputt, ordnerFehlt, schreibgeschuetzt, voll, randvoll };

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first. A slot whose
// name ends in _data is not a test: it fills the table from which the slot of the same name is run
// once per row.
class test_speichern : public QObject
{
    Q_OBJECT

    // The folders that refuse the file are tmpfs mounts in a mount namespace of this test's own.
    bool eigeneMounts = false;

private Q_SLOTS:
    void initTestCase()
    {
        bild::bildbibliothek::sicherstellen();
        // The order matters: only after unshare has succeeded may the mounts be made private,
        // otherwise the change would hit the system's own namespace. Private propagation is needed
        // because a new namespace can inherit shared mounts, and the tmpfs folders would then show
        // up outside. Without the privilege for this the flag stays false and fehlschlag() skips
        // the rows that need a mount.
        eigeneMounts = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    // An expected error is compared with the start of the message and an expected notice with any
    // part of it, so the rows may hold fragments. The names in them count points and photos from
    // 1.
    void toene_data()
    {
        QTest::addColumn<QList<tonstand>>("punkte");
        QTest::addColumn<QString>("konverter");
        QTest::addColumn<QString>("fehler");  // empty: the sounds are there
        QTest::addColumn<QString>("hinweis");
        const QString ffmpeg = QStringLiteral("ffmpeg");
        const QString fehlt = QStringLiteral("/gibt/es/nicht/ffmpeg");
        // The converter does not exist here on purpose: finished recordings have to get by without
        // one.
        QTest::newRow("alle fertig") << QList<tonstand>{tonstand::fertig, tonstand::fertig} << fehlt << "" << "";
        QTest::newRow("neu kodiert") << QList<tonstand>{tonstand::fertig, tonstand::nurKlang} << ffmpeg << "" << "";
        QTest::newRow("still") << QList<tonstand>{tonstand::nichts, tonstand::fertig} << ffmpeg << ""
                               << "Für Punkt 1 auf Foto 1 (a.jpg) gab es keine Aufnahme; er wurde mit einer stillen Aufnahme gespeichert.";
        QTest::newRow("zweimal still") << QList<tonstand>{tonstand::leererKlang, tonstand::fertig, tonstand::nichts} << ffmpeg << ""
                                       << "Punkt 1 auf Foto 1 (a.jpg), Punkt 3 auf Foto 2 (b.tif)";
        // One sound that cannot be encoded fails the whole set, even though the other point is
        // finished. An unfinished recording, in the last row, only leaves a notice.
        QTest::newRow("Konverter fehlt") << QList<tonstand>{tonstand::fertig, tonstand::nurKlang} << fehlt
                                         << "Die Aufnahme von Punkt 2 auf Foto 1 (a.jpg) ließ sich nicht in MP3 umwandeln: "
                                         << "";
        QTest::newRow("keine Stille ohne Konverter") << QList<tonstand>{tonstand::nichts} << fehlt
                                                     << "Für Punkt 1 auf Foto 1 (a.jpg) gibt es keine Aufnahme, und eine stille Ersatzaufnahme"
                                                     << "";
        // Held up by a sound server that stopped: the others are saved, the missing one named.
        QTest::newRow("unfertig") << QList<tonstand>{tonstand::fertig, tonstand::unfertig} << ffmpeg << ""
                                  << "Die Aufnahme von Punkt 2 auf Foto 1 (a.jpg) ist noch nicht fertig; die Seite wurde ohne diesen Punkt gespeichert.";
    }

    void toene()
    {
        QFETCH(QList<tonstand>, punkte);
        QFETCH(QString, konverter);
        QFETCH(QString, fehler);
        QFETCH(QString, hinweis);
        std::vector<ton::aufnahmestand> eingabe;
        std::vector<QString> namen;
        // The photo for each position in a row: points 1 and 2 lie on photo 1, point 3 on photo 2.
        // With three entries a row can hold at most three points.
        const QStringList fotos = {QStringLiteral("Foto 1 (a.jpg)"), QStringLiteral("Foto 1 (a.jpg)"), QStringLiteral("Foto 2 (b.tif)")};
        for (int i = 0; i < punkte.size(); ++i) {
            eingabe.push_back(machen(punkte[i]));
            namen.push_back(QStringLiteral("Punkt %1 auf %2").arg(i + 1).arg(fotos[i]));
        }
        // States and names belong together by index. The names serve only for the messages, which
        // is why the rows can expect wording such as "Punkt 3 auf Foto 2 (b.tif)".
        const basis::ergebnis<seitentoene> t = toeneBeschaffen(eingabe, namen, konverter, 20s);

        if (!fehler.isEmpty()) {
            QVERIFY(!t);
            QVERIFY2(t.satz().startsWith(fehler), qPrintable(t.satz()));
            QVERIFY(t.satz().endsWith(QStringLiteral("Die Seite wurde nicht gespeichert.")));
            return;
        }
        QVERIFY2(t, qPrintable(t.satz()));
        const seitentoene &e = *t;
        // The empty case is checked on its own because every string contains the empty one;
        // contains() alone would let an unexpected notice pass.
        QVERIFY2(hinweis.isEmpty() ? e.hinweis.isEmpty() : e.hinweis.contains(hinweis), qPrintable(e.hinweis));
        // There is one slot per point, including those left out, so that indices keep matching the
        // input. For fertig followed by unfertig the result has two entries, the second one empty,
        // and ausgelassen is {1}.
        QCOMPARE(e.mp3s.size(), std::size_t(punkte.size()));
        std::vector<std::size_t> ausgelassen;
        for (int i = 0; i < punkte.size(); ++i)
            if (punkte[i] == tonstand::unfertig)
                ausgelassen.push_back(std::size_t(i));
        QCOMPARE(e.ausgelassen, ausgelassen);
        for (int i = 0; i < punkte.size(); ++i) {
            const QByteArray &mp3 = e.mp3s[std::size_t(i)];
            switch (punkte[i]) {
            case tonstand::unfertig:
                QVERIFY(mp3.isEmpty());
                break;
            case tonstand::fertig:
                QCOMPARE(mp3, eigenesMp3());
                QCOMPARE(mp3.constData(), eigenesMp3().constData()); // the worker's own, not a copy
                break;
            case tonstand::nurKlang: {
                // Encoded again from the normalised sound: the same tone comes back.
                const std::vector<qint16> s = abspielen(mp3);
                // Only a lower bound, because MP3 consists of whole frames and the decoded sound
                // may come back somewhat longer than the half second put in.
                QVERIFY(s.size() >= std::size_t(0.5 * ton::abtastrate));
                QVERIFY(std::abs(audiotest::frequenz(s) - 440) < 5);
                break;
            }
            // Reached by nichts and leererKlang. The replacement has to be a real, decodable MP3
            // of less than a second; the peak may be slightly above zero because lossy coding need
            // not return exact zeros.
            default: {
                // A short silent MP3.
                const std::vector<qint16> s = abspielen(mp3);
                QVERIFY(!s.empty());
                QVERIFY(s.size() < std::size_t(ton::abtastrate));
                QVERIFY(audiotest::spitze(s) < 50);
            }
            }
        }
    }

    // Key s for real: photos as loaded at start, points without sound, the file replaced whole;
    // saving again without changes writes the same bytes.
    void speichernErsetzt()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        dateiSchreiben(ordner.filePath(QStringLiteral("a.jpg")), bildBytes(".jpg"));
        dateiSchreiben(ordner.filePath(QStringLiteral("b.tif")), bildBytes(".tif"));
        const QString ziel = ordner.filePath(QStringLiteral("feedback.html"));
        // A page already lies at the target, so the checks below show that it is replaced as a
        // whole and not appended to or partly overwritten.
        dateiSchreiben(ziel, "alte Seite, länger als nichts");

        modell::sitzung s;
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        s.f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.jpg")), ordner.filePath(QStringLiteral("b.tif"))}, &fehler);
        QVERIFY(fehler.empty());
        // The first value is the photo's index from 0, so 1 means b.tif and appears as "Foto 2" in
        // the notice. The null handle stands for a point without a recording, which is what brings
        // in the silent sound.
        s.p.anhaengen({1, 0.5, 0.25, modell::rotDunkel}, nullptr);

        const basis::ergebnis<seitegespeichert> e = speichern(s, ziel, QStringLiteral("ffmpeg"), 20s, seite::zeilenende::lf);
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->hinweis, QStringLiteral("Für Punkt 1 auf Foto 2 (b.tif) gab es keine Aufnahme; er wurde mit einer stillen Aufnahme gespeichert."));
        const QByteArray seite = dateiLesen(ziel);
        QVERIFY(seite.startsWith("<!DOCTYPE html>\n\n<html>\n"));
        QVERIFY(seite.endsWith("</body>\n</html>\n"));
        // The JPEG goes into the page byte for byte as base64, while the TIFF on the next line has
        // to arrive as PNG.
        QVERIFY(seite.contains(QByteArray("foto[0].src = \"data:image/jpeg;base64," + dateiLesen(ordner.filePath(QStringLiteral("a.jpg"))).toBase64() + "\"\n")));
        QVERIFY(seite.contains("foto[1].src = \"data:image/png;base64,"));
        QVERIFY(seite.contains("  py[0] = Math.floor(0.25 * fh[1] + fh[0] + 1);\n"));
        QVERIFY(seite.contains("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"data:audio/mp3;base64,"));
        // The whole page has to be plain ASCII. The cast is needed because char may be signed, and
        // bytes from 0x80 up would then be negative and pass the comparison.
        for (const char c : seite)
            QVERIFY(uchar(c) < 0x80);
        // The three are a.jpg, b.tif and feedback.html.
        QCOMPARE(QDir(ordner.path()).entryList(QDir::Files).size(), 3); // no leftover temporary file

        // Equal bytes on the second run mean that neither the page nor the newly encoded silence
        // may contain anything that changes between runs, such as a time stamp.
        const basis::ergebnis<seitegespeichert> nochmal = speichern(s, ziel, QStringLiteral("ffmpeg"), 20s, seite::zeilenende::lf);
        QVERIFY(nochmal);
        QCOMPARE(dateiLesen(ziel), seite);
    }

    // A save that cannot finish says why in German and leaves the previous page as it was.
    void fehlschlag_data()
    {
        QTest::addColumn<hindernis>("h");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Foto unlesbar") << hindernis::fotoKaputt << "Foto 1 (kaputt.tif) ließ sich nicht in PNG umwandeln";
        QTest::newRow("Ordner fehlt") << hindernis::ordnerFehlt << "Den Ordner „";
        QTest::newRow("schreibgeschützt") << hindernis::schreibgeschuetzt << "oder die Datei darin ist schreibgeschützt";
        QTest::newRow("Datenträger voll") << hindernis::voll << "ist kein Platz mehr";
        // A page smaller than the file's buffer meets the full disk only when it is put in place.
        QTest::newRow("Datenträger schon voll, kleine Seite") << hindernis::randvoll << "ist kein Platz mehr";
    }

    void fehlschlag()
    {
        QFETCH(hindernis, h);
        QFETCH(QString, meldung);
        QTemporaryDir basis;
        QVERIFY(basis.isValid());
        QString ordner = basis.path();
        bool eingehaengt = false;
        // These three need a file system of their own that can be made read-only or filled up. The
        // photo fault and the missing folder work in the plain temporary directory and are tested
        // without root too.
        if (h == hindernis::schreibgeschuetzt || h == hindernis::voll || h == hindernis::randvoll) {
            if (!eigeneMounts)
                QSKIP("Ein schreibgeschützter oder voller Ordner braucht einen eigenen Mount-Namensraum (root).");
            ordner = basis.filePath(QStringLiteral("mnt"));
            QVERIFY(QDir().mkpath(ordner));
            QVERIFY(mount("tmpfs", ordner.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0);
            eingehaengt = true;
        }
        // Runs on every way out, including a failed check, which returns early. Being declared
        // after basis, it is destroyed before it, so the mount is gone by the time the temporary
        // directory is deleted. MNT_DETACH lets the unmount succeed even if something still has a
        // file open there.
        const auto aushaengen = qScopeGuard([&] {
            if (eingehaengt)
                umount2(ordner.toLocal8Bit().constData(), MNT_DETACH);
        });
        const QString ziel = h == hindernis::ordnerFehlt ? basis.filePath(QStringLiteral("fehlt/feedback.html"))
                                                         : ordner + QStringLiteral("/feedback.html");
        const QByteArray alt = "<!DOCTYPE html> die vorige Seite";
        // The previous page has to be written before the folder is remounted read-only and before
        // the filler takes up the space; afterwards neither folder would accept it.
        if (h != hindernis::ordnerFehlt)
            dateiSchreiben(ziel, alt);
        if (h == hindernis::schreibgeschuetzt)
            QVERIFY(mount("tmpfs", ordner.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        QStringList dateien{QStringLiteral("feedback.html")};
        if (h == hindernis::randvoll) {
            QFile fuellung(ordner + QStringLiteral("/fuellung"));
            // Unbuffered, so that write() reports what the file system really took. With a buffer
            // the loops would go on counting bytes that never reached the disk.
            QVERIFY(fuellung.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            // Whole blocks fill most of the space quickly; the single bytes that follow use up any
            // remainder too small for a block.
            while (fuellung.write(block) == block.size()) {
            }
            while (fuellung.write(block.constData(), 1) == 1) {
            }
            dateien << QStringLiteral("fuellung");
        }

        seite::seitenfoto f;
        f.name = QStringLiteral("kaputt.tif");
        f.medientyp = "image/tiff";
        f.pixel = QSize(64, 48);
        // For voll that is 1048576 bytes against a limit of 262144. Otherwise 300 bytes, which
        // become 400 characters of base64 and keep the page small. The bytes are no picture in
        // either case, which matters only where alsPng demands a conversion.
        f.bytes = QByteArray(h == hindernis::voll ? 1 << 20 : 300, 'x'); // a megabyte does not fit in 256 KiB
        f.alsPng = h == hindernis::fotoKaputt;
        const std::vector<seite::seitenpunkt> punkte = {{{0, 0.5, 0.5, modell::rotDunkel}, eigenesMp3()}};

        // Called directly instead of through speichern(): the point already carries its MP3, so no
        // converter takes part and the obstacle is the only thing that can fail.
        const auto e = seiteSpeichern(ziel, {f}, punkte, seite::zeilenende::lf);
        QVERIFY(!e);
        QVERIFY2(e.satz().startsWith(QStringLiteral("„feedback.html“ wurde nicht gespeichert: ")), qPrintable(e.satz()));
        QVERIFY2(e.satz().contains(meldung), qPrintable(e.satz()));
        QVERIFY(e.satz().endsWith(QStringLiteral("Die Punkte bleiben erhalten.")));
        // Another folder helps unless the photo is at fault.
        QCOMPARE(e.art(), h != hindernis::fotoKaputt ? basis::fehlschlag::art::ort : basis::fehlschlag::art::allgemein);
        // The old page must be unchanged and the folder must list exactly the files put there
        // before, so a failed save may not leave its temporary file behind.
        if (h != hindernis::ordnerFehlt) {
            QCOMPARE(dateiLesen(ziel), alt);
            QCOMPARE(QDir(QFileInfo(ziel).path()).entryList(QDir::Files), dateien);
        }
    }

    // Points recorded by real workers: a finished one keeps its own MP3, one whose encoding
    // failed is encoded again from its normalised sound.
    void echteAufnahmen()
    {
        AUDIO_NOETIG();
        ton::audiosystem audio;
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        dateiSchreiben(ordner.filePath(QStringLiteral("a.jpg")), bildBytes(".jpg"));

        const std::vector<qint16> sprache = audiotest::sprache(QStringLiteral("Hier ist der Himmel zu hell."));
        QVERIFY(!sprache.empty());
        // The missing converter makes the second recording end with a sound but without an MP3.
        // Both workers hear the same playback, so they differ in the encoding alone.
        ton::aufnahme::einstellungen ohneKonverter;
        ohneKonverter.konverter = QStringLiteral("/gibt/es/nicht/ffmpeg");
        ton::aufnahmestelle stelle;
        const std::shared_ptr<ton::aufnahme> gut = stelle.neu();
        const std::shared_ptr<ton::aufnahme> kodierFehler = stelle.neu(ohneKonverter);
        // The switches go on before the workers start and off again after the playback. The pauses
        // around the playback leave time for capture to get going and for the last of the sound to
        // come in.
        gut->schalter = true;
        kodierFehler->schalter = true;
        gut->start();
        kodierFehler->start();
        QThread::msleep(200);
        {
            audiotest::einspielen einspielen(sprache);
            QVERIFY(einspielen.gestartet);
        } // played to the end
        QThread::msleep(400);
        gut->schalter = false;
        kodierFehler->schalter = false;
        QTRY_VERIFY_WITH_TIMEOUT(gut->fertig() && kodierFehler->fertig(), 30000);
        // Establishes the starting point for the rest: one recording with an MP3, one with only
        // its normalised sound. Without this the comparisons below could pass or fail for the
        // wrong reason.
        QVERIFY(!gut->mp3().isEmpty());
        QVERIFY(kodierFehler->mp3().isEmpty());
        QVERIFY(kodierFehler->ton());

        modell::sitzung s;
        s.f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.jpg"))}, nullptr);
        s.p.anhaengen({0, 0.25, 0.5, modell::rotDunkel}, griff(gut));
        s.p.anhaengen({0, 0.5, 0.5, modell::gruenDunkel}, griff(kodierFehler));
        const QString ziel = ordner.filePath(QStringLiteral("feedback.html"));
        const basis::ergebnis<seitegespeichert> e = speichern(s, ziel, QStringLiteral("ffmpeg"), 20s, seite::zeilenende::lf);
        QVERIFY2(e, qPrintable(e.satz()));
        QVERIFY2(e->hinweis.isEmpty(), qPrintable(e->hinweis));

        const QByteArray seite = dateiLesen(ziel);
        // Cuts the src value of audio element i out of the page: from just behind the opening
        // quote up to the next quote, which cannot occur inside base64.
        auto quelle = [&](int i) {
            const QByteArray anfang = "<audio id=\"" + QByteArray::number(i) + "\" onended = \"s" + QByteArray::number(i)
                                      + " = 1; anpassen();\" src=\"";
            const qsizetype von = seite.indexOf(anfang) + anfang.size();
            return seite.mid(von, seite.indexOf('"', von) - von);
        };
        // The finished recording is compared byte for byte. The other was encoded during the save,
        // so it is decoded and compared by length and peak.
        QCOMPARE(quelle(0), audiotest::alsDataUrl(gut->mp3()));
        const std::vector<qint16> neu = abspielen(audiotest::mp3AusDataUrl(quelle(1)));
        const std::size_t normal = kodierFehler->ton()->samples.size();
        // Encoding may shift the length a little. For 48000 normalised samples anything from 46000
        // to 52000 would pass.
        QVERIFY2(neu.size() + 2000 >= normal && neu.size() <= normal + 4000,
                 qPrintable(QStringLiteral("%1 statt %2 Samples").arg(neu.size()).arg(normal)));
        // The peak has to be a good part of the 16-bit maximum of 32767, which shows that audible
        // speech was encoded and not the silent replacement.
        QVERIFY2(audiotest::spitze(neu) > 10000, qPrintable(QStringLiteral("Spitze %1, normalisiert %2").arg(audiotest::spitze(neu)).arg(audiotest::spitze(kodierFehler->ton()->samples))));
    }

    // feedback.html as a symbolic link: the user's own is followed, one that another user owns
    // (in a shared folder, say) is refused, and the file it points at stays as it was.
    void verknuepfung_data()
    {
        QTest::addColumn<bool>("fremd");
        QTest::newRow("eigene") << false;
        QTest::newRow("fremde") << true;
    }
    void verknuepfung()
    {
        QFETCH(bool, fremd);
        // Only root may give a file to another user, so the row for the foreign link needs it.
        if (fremd && geteuid() != 0)
            QSKIP("Eine Verknüpfung, die einem anderen Benutzer gehört, kann nur root anlegen.");
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString ziel = ordner.filePath(QStringLiteral("meine Seite.html"));
        const QByteArray alt = "meine eigene Datei";
        dateiSchreiben(ziel, alt);
        const QString link = ordner.filePath(QStringLiteral("feedback.html"));
        QVERIFY(QFile::link(ziel, link));
        // lchown changes the owner of the link itself; chown would follow it and change the target
        // instead.
        if (fremd)
            QVERIFY(lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);

        seite::seitenfoto f;
        f.name = QStringLiteral("a.jpg");
        f.medientyp = "image/jpeg";
        f.pixel = QSize(64, 48);
        f.bytes = bildBytes(".jpg");
        const auto e = seiteSpeichern(link, {f}, {{{0, 0.5, 0.5, modell::rotDunkel}, eigenesMp3()}}, seite::zeilenende::lf);
        QCOMPARE(e.ok(), !fremd);
        // Holds for both rows: even a successful save must write through the link and leave it in
        // place, not put a regular file where it was.
        QVERIFY(QFileInfo(link).isSymLink());
        if (!fremd) {
            QVERIFY(dateiLesen(ziel).startsWith("<!DOCTYPE html>"));
            return;
        }
        QVERIFY2(e.satz().contains(QStringLiteral("ist eine Verknüpfung, die einem anderen Benutzer gehört")), qPrintable(e.satz()));
        QCOMPARE(e.art(), basis::fehlschlag::art::ort);
        QCOMPARE(dateiLesen(ziel), alt);
        // The two entries are the link and the file it points at.
        QCOMPARE(QDir(ordner.path()).entryList(QDir::Files | QDir::System).size(), 2); // no leftover temporary file
    }

    // Saving waits for recordings still being encoded, but never longer than its deadline: a
    // recording that has not ended by then is named and left out, and the rest is written.
    void wartenAufAufnahmen_data()
    {
        QTest::addColumn<bool>("endet");
        QTest::newRow("wird noch kodiert") << true;
        QTest::newRow("endet nie") << false;
    }
    void wartenAufAufnahmen()
    {
        QFETCH(bool, endet);
        AUDIO_NOETIG();
        ton::audiosystem audio;
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        dateiSchreiben(ordner.filePath(QStringLiteral("a.jpg")), bildBytes(".jpg"));
        ton::aufnahme::einstellungen langsam;
        langsam.konverter = audiotest::skript(ordner, QStringLiteral("langsam"), "sleep 2\nexec ffmpeg \"$@\"");
        ton::aufnahmestelle stelle;
        const std::shared_ptr<ton::aufnahme> a = stelle.neu(langsam);
        a->schalter = true;
        a->start();
        // In the row that never ends the switch is still on when the test returns. The guard turns
        // it off and waits for the worker, and since it is declared last of these objects it does
        // so before the recording, its place and the audio system are destroyed.
        const auto aufhoeren = qScopeGuard([&] {
            a->schalter = false;
            QVERIFY(a->abwarten(30s));
        });
        QThread::msleep(300);
        if (endet)
            a->schalter = false; // captured; the encoding takes two seconds more

        modell::sitzung s;
        s.f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.jpg"))}, nullptr);
        s.p.anhaengen({0, 0.5, 0.5, modell::rotDunkel}, griff(a));
        const QString ziel = ordner.filePath(QStringLiteral("feedback.html"));
        QElapsedTimer uhr;
        uhr.start();
        // The last argument is the longest wait for unfinished recordings. Twenty seconds easily
        // cover the two of the slow converter; 800 ms run out while the other recording is still
        // going.
        const basis::ergebnis<seitegespeichert> e = speichern(s, ziel, QStringLiteral("ffmpeg"), 20s, seite::zeilenende::lf, endet ? 20s : 800ms);
        const qint64 dauer = uhr.elapsed();
        if (endet) {
            QVERIFY2(e, qPrintable(e.satz()));
            QVERIFY(a->fertig());
            QVERIFY(dateiLesen(ziel).contains(QByteArray("src=\"" + audiotest::alsDataUrl(a->mp3()) + "\"></audio>")));
            return;
        }
        // The page holds what is finished (here nothing) and the notice names the point left out.
        QVERIFY2(e, qPrintable(e.satz()));
        QVERIFY2(e->hinweis.startsWith(QStringLiteral("Die Aufnahme von Punkt 1 auf Foto 1 (a.jpg) ist noch nicht fertig;")), qPrintable(e->hinweis));
        QCOMPARE(e->ausgelassen, std::vector<std::size_t>{0});
        // The lower bound shows that the deadline was really waited for, with 100 ms of slack for
        // timing; the upper one that the save did not hang on the recording.
        QVERIFY2(dauer >= 700 && dauer < 5000, qPrintable(QString::number(dauer)));
        QVERIFY(dateiLesen(ziel).endsWith("</html>\n"));
        QVERIFY(!dateiLesen(ziel).contains("<audio id="));
    }

    // What a page in the way holds that the session lacks: a photo of other bytes, a point at a
    // place the session has none. A page the session opened or wrote, still as it was, and a file
    // that is no page of ours count for nothing.
    void seiteImWeg_data()
    {
        QTest::addColumn<int>("fotozahl"); // a.png, then b.jpg
        QTest::addColumn<int>("seitenpunkte"); // the session's point, then one more on each photo
        QTest::addColumn<bool>("bekannt");
        QTest::addColumn<int>("fotosMehr");
        QTest::addColumn<int>("punkteMehr");
        QTest::newRow("dieselben Fotos und Punkte") << 1 << 1 << false << 0 << 0;
        QTest::newRow("weniger Punkte") << 1 << 0 << false << 0 << 0;
        QTest::newRow("ein Punkt mehr") << 1 << 2 << false << 0 << 1;
        QTest::newRow("ein Foto mehr, ein Punkt darauf") << 2 << 3 << false << 1 << 2;
        QTest::newRow("von der Sitzung geschrieben") << 2 << 3 << true << 0 << 0;
        QTest::newRow("keine Seite") << 0 << 0 << false << 0 << 0;
    }
    // The session holds a.png and the first point only. What the page has beyond that is counted:
    // with both photos and all three points, that is one photo and two points, unless the page is
    // passed as known.
    void seiteImWeg()
    {
        QFETCH(int, fotozahl);
        QFETCH(int, seitenpunkte);
        QFETCH(bool, bekannt);
        QFETCH(int, fotosMehr);
        QFETCH(int, punkteMehr);
        QTemporaryDir ordner;
        const QString a = ordner.filePath(QStringLiteral("a.png")), b = ordner.filePath(QStringLiteral("b.jpg"));
        dateiSchreiben(a, bildBytes(".png"));
        dateiSchreiben(b, bildBytes(".jpg"));
        const basis::ergebnis<QByteArray> mp3 = ton::alsMp3(ton::klang{audiotest::sinus(440, 0.3)}, QString(), 30s);
        QVERIFY(mp3);
        // The order matters because a row takes the first so many points. The third lies on the
        // second photo, so a row with three points also needs two photos.
        const std::vector<seite::seitenpunkt> punkte{{{0, 0.25, 0.5, modell::rotDunkel}, *mp3}, {{0, 0.75, 0.5, modell::rotDunkel}, *mp3}, {{1, 0.5, 0.5, modell::gruenDunkel}, *mp3}};

        const QString ziel = ordner.filePath(QStringLiteral("feedback.html"));
        if (fotozahl == 0) {
            dateiSchreiben(ziel, "<!DOCTYPE html><html><body>Eine andere Seite</body></html>");
        } else {
            const QStringList pfade = fotozahl == 1 ? QStringList{a} : QStringList{a, b};
            const std::vector<seite::seitenpunkt> drin(punkte.begin(), punkte.begin() + seitenpunkte);
            QVERIFY(seiteSpeichern(ziel, seite::seitenfotos(bild::fotolisteLaden(pfade, nullptr)), drin, seite::zeilenende::lf));
        }
        modell::sitzung s;
        s.f = bild::fotolisteLaden({a}, nullptr);
        // The session's point has no recording while the one in the page has an MP3. The first row
        // still expects no difference, so points are matched by place and not by sound.
        s.p.anhaengen(punkte[0], nullptr);
        // Read only after the page has been written, since the known entry describes it by path,
        // size and modification time as it now lies there.
        const QFileInfo info(ziel);
        const std::vector<erhalt::journalquelle> bekannte{
            {info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), fotozahl, seitenpunkte}};
        // The same page of two photos and three points gives 1 and 2 with an empty list, but 0 and
        // 0 once its entry is in the list.
        const seitenrest r = seiteHaeltMehr(ziel, s, bekannt ? bekannte : std::vector<erhalt::journalquelle>{});
        QCOMPARE(r.fotos, fotosMehr);
        QCOMPARE(r.punkte, punkteMehr);
    }
};

// Starts the tests with a core application only, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(test_speichern)
#include "test_speichern.moc"
