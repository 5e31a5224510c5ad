#include "ablauf/arbeitssitzung.h"

#include "ablauf/ablage.h"
#include "ablauf/seitenname.h"
#include "ablauf/tonaufnahme.h"
#include "ablauf/verschicken.h"
#include "basis/groessentext.h"
#include "basis/meldung.h"
#include "basis/plattform.h"
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "modell/setzhindernis.h"
#include "modell/wiedergabestand.h"
#include "modell/spaltenansicht.h"

#include <QDir>
#include <QFileInfo>

namespace ablauf {

namespace {

ton::aufnahme::einstellungen mitKonverter(const QString &konverter)
{
    ton::aufnahme::einstellungen e;
    e.konverter = konverter;
    return e;
}

const QString stummText = QStringLiteral("Die Aufnahme ist stumm – ist das Mikrofon eingeschaltet?");
const QString keinMikrofonText = QStringLiteral("Kein Mikrofon gefunden – Aufnahmen sind nicht möglich.");
constexpr quint64 keinPunkt = ~quint64(0);

} // namespace

arbeitssitzung::arbeitssitzung(modell::fotoliste fotos, const QString &konverter, erhalt::sitzungsbeginn beginn, QObject *eltern)
    : QObject(eltern), konverter(konverter),
      // Told on the player's thread, shown on this one: a sound server that does not answer
      // holds up the player's thread alone.
      spieler([this](const QString &text) {
          QMetaObject::invokeMethod(this, [this, text] {
              basis::fehlerMelden(text);
              stoerungZeigen(text);
          }, Qt::QueuedConnection);
      }),
      speicherer(konverter), arbeitsordner(QDir::currentPath()),
      aufnahmen(mitKonverter(konverter))
{
    s.f = std::move(fotos);

    s.neueAufnahme = [this] {
        ton::aufnahme::einstellungen e = mitKonverter(this->konverter);
        e.grenze = grenzePuffer;
        return laufendeAufnahme(aufnahmen.neu(e));
    };
    s.abspielen = [this](const std::shared_ptr<modell::aufnahmegriff> &g) { wiedergabe.abspielen(g); };
    // The player tells no end of its own: while it plays, it is asked ten times a second.
    anzeigeuhr.setInterval(100);
    connect(&anzeigeuhr, &QTimer::timeout, this, &arbeitssitzung::anzeigeErneuern);
    spielende.setInterval(100);
    connect(&spielende, &QTimer::timeout, this, [this] {
        if (!spieler.spielt() && s.spielt) {
            spielende.stop();
            s.spielt.reset();
            Q_EMIT neuZeichnen();
        }
    });
    connect(&speicherer, &speicherlauf::fertig, this, &arbeitssitzung::gespeichert);
    connect(&versender, &speicherlauf::fertig, this, &arbeitssitzung::verschickt);

    // What the workers report comes back to this thread: a silent recording is told, a finished
    // one goes into the recovery journal.
    connect(&aufnahmen, &ton::aufnahmestelle::gemeldet, this, &arbeitssitzung::aufnahmeGemeldet);
    journal = std::make_unique<erhalt::sitzungsjournal>(erhalt::journalordner(), &aufnahmeLesen);
    // Told on the journal's thread; shown on this one.
    connect(&journal->schreiber(), &erhalt::journalschreiber::gescheitert, this,
            [this](const QString &text) { Q_EMIT meldung(meldungsart::warnung, text); }, Qt::QueuedConnection);
    const bool nieGespeichert = beginn.ungespeichert;
    // A page's recordings are decoded at their first w: a page of long comments is held as MP3 only.
    for (modell::aenderung &a : journal->beginnen(
        s, std::move(beginn), [this](const erhalt::journalpunkt &p) { return griff(aufnahmen.wiederhergestellt(p.mp3, p.pcm)); },
        [this](const erhalt::journalpunkt &p) { return quellgriff(p); }))
        geschichte.neu(std::move(a)); // an undo brings back what was removed before a crash
    gespeicherterStand = nieGespeichert ? ~quint64(0) : s.p.stand();
    angeforderterStand = gespeicherterStand;
    gespeicherteFotos = angeforderteFotos = s.f.foto.size();
    connect(&oeffner, &nachladen::geoeffnet, this, &arbeitssitzung::geoeffnet);
}

arbeitssitzung::~arbeitssitzung()
{
    disconnect(&journal->schreiber(), nullptr, this, nullptr); // a failure from here on has no window
    disconnect(&aufnahmen, nullptr, this, nullptr);
    if (!verworfen && (s.p.stand() != gespeicherterStand || s.f.foto.size() != gespeicherteFotos || seiteVerloren())) {
        // The journal keeps the work, with every recording that has a sound by now.
        aufnahmen.beenden();
        journal->nachtragen(s);
    } else {
        journal->verwerfen();
    }
}

void arbeitssitzung::probeaufnahme()
{
    aufnahmen.probeaufnahme().then(this, [this](const basis::ergebnis<void> &e) {
        if (!e)
            Q_EMIT hinweis(keinMikrofonText, keinPunkt);
    });
}

void arbeitssitzung::pruefsummeGelesen(int foto, quint64 summe)
{
    // The page checks each photo's file against it; the journal keeps it with the file's name.
    s.f.foto[std::size_t(foto)].pruefsumme = summe;
    journal->pruefsummeGelesen(foto, summe);
}

void arbeitssitzung::stoerungZeigen(const QString &text)
{
    Q_EMIT hinweis(text, keinPunkt);
}

void arbeitssitzung::abspielen(std::shared_ptr<const ton::klang> ton)
{
    std::optional<quint64> punkt;
    for (int i = 0; i < s.p.anzahl() && !punkt; ++i)
        if (const auto a = arbeiterVon(s.p.aufnahme(i)); a && a->ton() == ton)
            punkt = s.p.kennung(i);
    spieler.abspielen(std::move(ton)); // a failure comes back through the player's report
    // Until its end or a failure: the player no longer plays then (spielende asks it).
    s.spielt = punkt;
    if (punkt)
        spielende.start();
    Q_EMIT neuZeichnen();
}

qint64 arbeitssitzung::grenzeMs() const
{
    ton::aufnahme::einstellungen e;
    e.grenze = grenzePuffer;
    return e.grenzeMs();
}

void arbeitssitzung::anzeigeErneuern()
{
    const std::optional<modell::laufendeaufnahme> l = s.p.laufend();
    const int i = l ? s.p.nummerVon(l->kennung) : -1;
    if (i < 0) {
        anzeigeuhr.stop();
        if (s.anzeige) {
            s.anzeige.reset();
            Q_EMIT neuZeichnen();
        }
        return;
    }
    const auto a = arbeiterVon(s.p.aufnahme(i));
    s.anzeige = modell::aufnahmeanzeige{l->kennung, seitDruck.elapsed(), a ? a->pegel() : 0.0, grenzeMs()};
    Q_EMIT neuZeichnen();
}

void arbeitssitzung::wiedergabeAnhalten()
{
    spielende.stop();
    if (!s.spielt)
        return;
    spieler.anhalten();
    s.spielt.reset();
    Q_EMIT neuZeichnen();
}

bool arbeitssitzung::ungespeichert() const
{
    // A save that runs holds the points of the moment it was asked for; photos added since the
    // last page are in none.
    if (speicherer.laeuft())
        return s.p.stand() != angeforderterStand || s.f.foto.size() != angeforderteFotos;
    return s.p.stand() != gespeicherterStand || s.f.foto.size() != gespeicherteFotos || seiteVerloren();
}

std::shared_ptr<modell::aufnahmegriff> arbeitssitzung::quellgriff(const erhalt::journalpunkt &p)
{
    // A page's recording: decoded at its first w; one only in the journal (PCM): encoded again.
    return griff(p.mp3.isEmpty() ? aufnahmen.wiederhergestellt(p.mp3, p.pcm) : aufnahmen.seitenaufnahme(p.mp3));
}

bool arbeitssitzung::seiteVerloren() const
{
    // Size and time alone: a page touched since makes closing ask, which loses nothing, and the
    // window's thread reads no page.
    erhalt::journalquelle wie = eigeneSeite;
    wie.pruefsumme.reset();
    return !wie.pfad.isEmpty() && !erhalt::quelleVeraendert(wie).isEmpty();
}

bool arbeitssitzung::druecken(basis::linkeTaste taste, const modell::spaltenansicht &v, long long x, long long y)
{
    // A key held for a shortcut stays one until it is released, whatever repeats it sends.
    if (alsKuerzel[std::size_t(taste)])
        return false;
    const bool gesetzt = taste == basis::linkeTaste::strg    ? modell::druecken_strg(s, v, x, y)
                         : taste == basis::linkeTaste::shift ? modell::druecken_shift(s, v, x, y)
                                                      : false;
    if (gesetzt) {
        const int i = s.p.nummerVon(s.p.laufend()->kennung);
        geschichte.neu({modell::aenderung::art::gesetzt, i, s.p.eintragVon(i)});
        Q_EMIT titelGeaendert();
        seitDruck.start();
        anzeigeuhr.start();
        anzeigeErneuern();
    }
    // A press that places nothing says why, once: the key's repeats while held say nothing more.
    // While another recording runs the press is simply not a new comment.
    const bool neu = !gehalten[std::size_t(taste)];
    gehalten[std::size_t(taste)] = true;
    if (!gesetzt && neu && !s.p.laufend())
        if (const QString grund = modell::setzhindernis(s, v, x, y); !grund.isEmpty())
            Q_EMIT hinweis(grund, keinPunkt);
    return gesetzt;
}

void arbeitssitzung::kuerzel(basis::linkeTaste taste)
{
    alsKuerzel[std::size_t(taste)] = true;
    const std::optional<modell::laufendeaufnahme> l = s.p.laufend();
    if (!l || l->taste != taste)
        return;
    // Its worker stops at its next buffer; its reports find no point and go nowhere.
    modell::aufnahmeBeenden(s);
    geschichte.letzteVergessen(l->kennung);
    if (!s.p.zuruecknehmen(l->kennung))
        s.p.loeschen(s.p.nummerVon(l->kennung));
    Q_EMIT neuZeichnen();
    Q_EMIT titelGeaendert();
}

void arbeitssitzung::rueckgaengig()
{
    modell::aufnahmeBeenden(s);
    schrittGetan(geschichte.rueckgaengig(s.p));
}

void arbeitssitzung::wiederholen()
{
    modell::aufnahmeBeenden(s);
    schrittGetan(geschichte.wiederholen(s.p));
}

void arbeitssitzung::schrittGetan(const std::optional<modell::aenderung> &a)
{
    if (!a)
        return;
    // The journal follows the list: the point is in it again, or out of it.
    const quint64 k = a->punkt.kennung;
    if (s.p.nummerVon(k) >= 0) {
        journal->zurueck(s, k);
    } else {
        if (s.spielt == k)
            wiedergabeAnhalten();
        journal->entfernt(k);
    }
    Q_EMIT neuZeichnen();
    Q_EMIT titelGeaendert();
}

void arbeitssitzung::loslassen(basis::linkeTaste taste)
{
    alsKuerzel[std::size_t(taste)] = false;
    gehalten[std::size_t(taste)] = false;
    if (taste == basis::linkeTaste::strg)
        modell::loslassen_strg(s);
    else if (taste == basis::linkeTaste::shift)
        modell::loslassen_shift(s);
    anzeigeErneuern();
}

void arbeitssitzung::wiedergeben(const modell::spaltenansicht &v, long long x, long long y)
{
    const int i = modell::wiedergabepunkt(s, v, x, y);
    if (i < 0)
        return;
    // w on the point that plays stops it; on another, the first stops before the other starts.
    const bool derselbe = modell::spieltGerade(s, i);
    wiedergabeAnhalten();
    if (!derselbe)
        modell::wiedergabe(s, v, x, y);
}

void arbeitssitzung::entfernen(const modell::spaltenansicht &v, long long x, long long y)
{
    if (std::optional<modell::entfernterpunkt> e = modell::entfernen(s, v, x, y)) {
        if (s.spielt == e->punkt.kennung)
            wiedergabeAnhalten(); // its sound goes with it
        journal->entfernt(e->punkt.kennung);
        geschichte.neu({modell::aenderung::art::entfernt, e->nummer, std::move(e->punkt)});
        Q_EMIT titelGeaendert();
    }
}

bool arbeitssitzung::punktAn(const modell::spaltenansicht &v, long long x, long long y) const
{
    return s.p.anzahl() > 0 && modell::abstand(v, s.p, x, y, modell::punktradius(v)) == modell::treffer::aufPunkt;
}

void arbeitssitzung::tastaturVerloren()
{
    alsKuerzel = {}; // their releases will not come
    gehalten = {};
    if (!s.p.laufend())
        return;
    modell::aufnahmeBeenden(s);
    Q_EMIT neuZeichnen();
}

int arbeitssitzung::nummerVon(const std::shared_ptr<ton::aufnahme> &a) const
{
    for (int n = 0; n < s.p.anzahl(); ++n)
        if (arbeiterVon(s.p.aufnahme(n)) == a)
            return n;
    return -1;
}

void arbeitssitzung::aufnahmeGemeldet(const std::shared_ptr<ton::aufnahme> &a, ton::aufnahme::stufe st)
{
    const int i = nummerVon(a);
    if (i < 0)
        return; // removed meanwhile
    const quint64 k = s.p.kennung(i);
    if (st == ton::aufnahme::stufe::normalisiert) {
        // The limit ended the capture while the key is still held: the point is settled now, not
        // at the release.
        const bool grenze = a->anGrenze() && s.p.laufend() && s.p.laufend()->kennung == k;
        if (grenze) {
            modell::aufnahmeBeenden(s);
            anzeigeErneuern();
            Q_EMIT neuZeichnen();
        }
        if (grenze && !a->stumm())
            Q_EMIT hinweis(modell::grenzeErreichtText(grenzeMs()), k);
        else if (a->stumm())
            Q_EMIT hinweis(stummText, k);
        else if (const QString text = a->stoerung(); !text.isEmpty())
            Q_EMIT hinweis(text, k); // a capture cut short, a page's recording that cannot be decoded
        wiedergabe.klangDa(s, a); // a page's recording that w asked for
        // Released is finished: the sound goes into the journal now, the MP3 once it is encoded.
        journal->klangDa(s, s.p.aufnahme(i).get());
        return;
    }
    if (a->aufnahmeFehlgeschlagen() && a->art() == ton::aufnahme::herkunft::aufgenommen)
        Q_EMIT hinweis(keinMikrofonText, k);
    else if (const QString text = a->stoerung(); !text.isEmpty())
        Q_EMIT hinweis(text, k); // the encoding failed: the page encodes the sound when it is saved
    journal->aufnahmeFertig(s, s.p.aufnahme(i).get());
}

schliessweg arbeitssitzung::schliessen()
{
    // A held key is released first; its recording counts like any other.
    tastaturVerloren();
    if (!verworfen && ungespeichert() && !sitzungsendeOhneFrage)
        return schliessweg::fragen;
    // A held key must not keep a worker capturing. A save that runs is finished first: the window
    // goes now, the program once the page is written (programmHalten).
    aufnahmen.alleStoppen();
    schliessenNachSpeichern = speicherer.laeuft();
    if (!schliessenNachSpeichern && (verworfen || !ungespeichert()))
        journal->verwerfen(); // saved or discarded: nothing to restore
    return schliessweg::schliessen;
}

bool arbeitssitzung::schliessfrageBeantwortet(schliessantwort a)
{
    switch (a) {
    case schliessantwort::speichern:
        // The save holds every point now: closing asks no more, and the program ends once the
        // page is written. A failed save brings the window back with its message.
        speichern(false);
        return true;
    case schliessantwort::verwerfen:
        verworfen = true;
        return true;
    case schliessantwort::abbrechen:
        break;
    }
    return false;
}

sitzungsendeweg arbeitssitzung::sitzungEndet(bool fragenErlaubt)
{
    tastaturVerloren();
    if (verworfen || !ungespeichert())
        return sitzungsendeweg::weiter;
    // Where the session manager allows no question, the recovery journal keeps the work, and the
    // window closes without asking when the session ends it.
    if (!fragenErlaubt) {
        sitzungsendeOhneFrage = true;
        return sitzungsendeweg::weiter;
    }
    return sitzungsendeweg::fragen;
}

bool arbeitssitzung::sitzungsendeBeantwortet(schliessantwort a)
{
    // The interaction is given back only once the session may end: a cancel after that would no
    // longer stop the logout.
    switch (a) {
    case schliessantwort::speichern:
        speichern(false);
        speicherer.abwarten();
        return !ungespeichert(); // not written: the session stays, with the message and the comments
    case schliessantwort::verwerfen:
        verworfen = true;
        journal->verwerfen();
        return true;
    case schliessantwort::abbrechen:
        break;
    }
    return false;
}

QString arbeitssitzung::zielpfad()
{
    if (!gewaehlterOrdner.isEmpty())
        return QDir(gewaehlterOrdner).filePath(seitenname);
    // A deleted working folder has no path any more; the message then names the one it had.
    const QString jetzt = QDir::currentPath();
    if (!jetzt.isEmpty())
        arbeitsordner = jetzt;
    const QString ordner = basis::plattform::seitenordner(arbeitsordner, s.f.foto.empty() ? QString() : s.f.foto.front().datei);
    return QDir(ordner).filePath(seitenname);
}

void arbeitssitzung::ordnerGewaehlt(const QString &ordner)
{
    gewaehlterOrdner = ordner;
    speichern();
}

void arbeitssitzung::speichern(bool fragen)
{
    // A page there that another session wrote, or that holds what this session lacks (an earlier
    // session's, say), is asked about; without a question the session's page gets a name of its own.
    speichernStarten(fragen ? seitenschutz::fragen : seitenschutz::ausweichen);
}

void arbeitssitzung::seiteVergebenBeantwortet(vergebenantwort a, const QString &neuerPfad)
{
    switch (a) {
    case vergebenantwort::neuerName:
        seitenname = QFileInfo(neuerPfad).fileName();
        speichernStarten(seitenschutz::fragen);
        break;
    case vergebenantwort::ersetzen:
        speichernStarten(seitenschutz::keiner);
        break;
    case vergebenantwort::abbrechen:
        break;
    }
}

QString arbeitssitzung::versandvorschlag()
{
    return versandname(zielpfad());
}

void arbeitssitzung::zumVerschickenSpeichern(const QString &ziel)
{
    // The page with the photos as they are is the session's: the smaller one never takes its place.
    if (gleicheDatei(ziel, zielpfad()) || (!eigeneSeite.pfad.isEmpty() && gleicheDatei(ziel, eigeneSeite.pfad))) {
        Q_EMIT meldung(meldungsart::warnung,
                       QStringLiteral("„%1“ ist die Seite dieser Arbeit mit den Fotos, wie sie sind. Die Seite zum Verschicken "
                                      "braucht einen eigenen Namen, etwa „%2“.")
                           .arg(QFileInfo(ziel).fileName(), QFileInfo(versandvorschlag()).fileName()));
        return;
    }
    Q_EMIT hinweis(QStringLiteral("„%1“ wird zum Verschicken gespeichert …").arg(QFileInfo(ziel).fileName()), keinPunkt);
    versender.anfordern(s, ziel);
}

void arbeitssitzung::verschickt(const speicherende &ende)
{
    const basis::ergebnis<seitegespeichert> &e = ende.seite;
    if (!e) {
        basis::fehlerMelden(e.satz());
        Q_EMIT meldung(meldungsart::warnung, e.satz());
        return;
    }
    const QFileInfo seite(ende.zielpfad);
    const QString groesse = basis::groesseText(e->seite.groesse);
    Q_EMIT hinweis(QStringLiteral("Zum Verschicken gespeichert: „%1“ (%2) in „%3“.")
                       .arg(seite.fileName(), groesse, QDir::toNativeSeparators(seite.absolutePath())),
                   keinPunkt);
    if (!e->hinweis.isEmpty())
        Q_EMIT meldung(meldungsart::hinweis, e->hinweis);
}

void arbeitssitzung::speichernUnter(const QString &pfad)
{
    if (pfad.isEmpty())
        return;
    const QFileInfo ziel(mitSeitenendung(pfad));
    gewaehlterOrdner = ziel.absolutePath();
    seitenname = ziel.fileName();
    Q_EMIT titelGeaendert();
    speichernStarten(seitenschutz::fragen);
}

QString arbeitssitzung::vorgeschlagenerPfad()
{
    const QString jetzt = zielpfad();
    if (!gewaehlterOrdner.isEmpty())
        return jetzt;
    const modell::foto *erstes = s.f.foto.empty() ? nullptr : &s.f.foto.front();
    const QString name = vorgeschlagenerSeitenname(erstes ? erstes->datei : QString(), erstes && erstes->bytes);
    // Beside the pictures when s would write elsewhere (the working folder of a menu start).
    const QString ordner = erstes ? QFileInfo(erstes->datei).absolutePath() : QFileInfo(jetzt).absolutePath();
    return QDir(ordner).filePath(name);
}

QString arbeitssitzung::titel() const
{
    return fenstertitel(seitenname);
}

void arbeitssitzung::hinzufuegen(const QStringList &pfade)
{
    oeffner.anfordern(pfade);
}

void arbeitssitzung::ablegen(const QList<QUrl> &urls)
{
    hinzufuegen(ablageAnnehmen(urls, [this](const QString &text, bool) { Q_EMIT meldung(meldungsart::warnung, text); }));
}

void arbeitssitzung::geoeffnet(startquellen q)
{
    // Named as the system writes paths: a dialog or a drop gives them with forward slashes.
    for (modell::fotoliste::unbrauchbar &u : q.fehler)
        u.datei = QDir::toNativeSeparators(u.datei);
    if (const QString text = startmeldung(q, false); !text.isEmpty()) {
        basis::fehlerMelden(text);
        Q_EMIT meldung(meldungsart::warnung, text);
    }
    if (q.fotos.foto.empty())
        return;
    // Behind the last photo; the window lays them out in its view of the column.
    const int erstes = int(s.f.foto.size());
    for (erhalt::journalpunkt &p : q.beginn.quellpunkte)
        p.fotonummer += erstes;
    s.f.argumente += q.fotos.argumente;
    s.f.foto.insert(s.f.foto.end(), q.fotos.foto.begin(), q.fotos.foto.end());
    journal->hinzufuegen(s, std::move(q.beginn), [this](const erhalt::journalpunkt &p) { return quellgriff(p); });
    Q_EMIT fotosHinzugefuegt(erstes);
    Q_EMIT titelGeaendert();
}

void arbeitssitzung::speichernStarten(seitenschutz schutz)
{
    // The page holds the points of this moment; the window stays usable while it is written.
    if (!speicherer.laeuft()) {
        Q_EMIT beschaeftigt(true);
        programmHalten = std::make_unique<QEventLoopLocker>();
    }
    angeforderterStand = s.p.stand();
    angeforderteFotos = s.f.foto.size();
    // The pages this session opened or wrote may be replaced by what it holds now.
    std::vector<erhalt::journalquelle> bekannt = journal->quellen();
    if (!eigeneSeite.pfad.isEmpty())
        bekannt.push_back(eigeneSeite);
    // Whether the page is another session's, the save's thread looks: it reads every journal of
    // the data folder. The page this session wrote last, still as written, is its own.
    auto vonAnderer = [ordner = erhalt::journalordner(), eigenes = journal->schreiber().pfad(), eigene = eigeneSeite](const QString &ziel) {
        if (QFileInfo(eigene.pfad) == QFileInfo(ziel) && erhalt::quelleVeraendert(eigene).isEmpty())
            return false;
        return erhalt::seiteEinerAnderenSitzung(ordner, eigenes, ziel);
    };
    speicherer.anfordern(s, zielpfad(), schutz, std::move(bekannt), std::move(vonAnderer));
}

void arbeitssitzung::gespeichert(const speicherende &e)
{
    const bool frage = e.seite.art() == basis::fehlschlag::art::belegt; // asked, not failed
    if (const QString &text = e.seite ? e.seite->hinweis : e.seite.satz(); !text.isEmpty() && !frage)
        basis::fehlerMelden(text);
    if (e.seite) {
        // A point left out (its recording unfinished) keeps the session unsaved: the journal
        // keeps it, and closing asks.
        if (e.seite->ausgelassen.empty()) {
            gespeicherterStand = e.stand;
            gespeicherteFotos = e.fotos;
        }
        eigeneSeite = e.seite->seite;
        seitenname = QFileInfo(e.zielpfad).fileName(); // another when the page in the way stayed
        journal->gespeichert(e.seite->seite, e.kennungen);
    }
    if (speicherer.laeuft())
        return; // the save that follows is the one the user sees

    Q_EMIT beschaeftigt(false);
    Q_EMIT titelGeaendert();
    if (schliessenNachSpeichern) {
        schliessenNachSpeichern = false;
        // Not written: the window comes back with its points and the message, instead of the end.
        if (!e.seite) {
            Q_EMIT wiederZeigen();
            meldungNachSpeichern(e);
        } else if (!ungespeichert()) {
            journal->verwerfen();
        }
    } else {
        meldungNachSpeichern(e);
    }
    programmHalten.reset(); // the program ends here if the window was closed meanwhile
}

void arbeitssitzung::meldungNachSpeichern(const speicherende &ende)
{
    const basis::ergebnis<seitegespeichert> &e = ende.seite;
    if (!e) {
        if (e.art() == basis::fehlschlag::art::belegt)
            // A page there holds what this session lacks: the user chooses (seiteVergebenBeantwortet).
            Q_EMIT seiteVergeben(e.satz(), freierName(ende.zielpfad));
        else if (e.art() == basis::fehlschlag::art::ort)
            // The folder refused the page: another may take it.
            Q_EMIT ordnerAnbieten(e.satz());
        else
            Q_EMIT meldung(meldungsart::warnung, e.satz());
        return;
    }
    // Every save says what it wrote and where, so that the user sees it happened and finds it;
    // a page too large to send, or a location or a name in the photos, adds the way out.
    QString notiz = gespeichertText(ende.zielpfad, e->seite.groesse);
    if (!e->versand.isEmpty())
        notiz += u' ' + e->versand;
    Q_EMIT hinweis(notiz, keinPunkt);
    if (!e->hinweis.isEmpty())
        Q_EMIT meldung(meldungsart::hinweis, e->hinweis);
}

} // namespace ablauf
