#pragma once

#include "ablauf/mitteilung.h"
#include "ablauf/nachladen.h"
#include "ablauf/speicherlauf.h"
#include "ablauf/tonwiedergabe.h"
#include "basis/tasten.h"
#include "erhalt/sitzungsjournal.h"
#include "modell/sitzung.h"
#include "modell/verlauf.h"
#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <QElapsedTimer>
#include <QEventLoopLocker>
#include <QObject>
#include <QTimer>
#include <QString>

#include <array>
#include <memory>
#include <optional>

#include <vector>

namespace modell {
struct spaltenansicht;
}

namespace ablauf {

// One working session, without a widget: its photos and points, the recording station that owns
// every recording thread, the sound output, the save run and the recovery journal. It decides what
// is unsaved, what closing and the desktop session's end do, and what follows a save, and tells
// the window through signals; the window turns keys into the calls below, paints and shows boxes.
// Positions are canvas coordinates at the moment of the key, read through the window's view of the
// column (spaltenansicht), which is the window's: the session is the only writer of its own data.
class arbeitssitzung : public QObject
{
    Q_OBJECT
public:
    // `beginn` names where the photos came from and the points they bring (a restored session);
    // by default each photo is its own picture file. The recovery journal lives in the user's data
    // folder.
    arbeitssitzung(modell::fotoliste fotos, const QString &konverter, erhalt::sitzungsbeginn beginn = {}, QObject *eltern = nullptr);
    // Ended without a save or a discard (a signal, the desktop session's end): the journal keeps
    // the work. Every recording thread is joined.
    ~arbeitssitzung() override;

    const modell::sitzung &zustand() const { return s; }
    // How a new point gets its recording and how w plays one: the real ones unless a test wires
    // in its own.
    void aufnahmeQuelleSetzen(std::function<std::shared_ptr<modell::aufnahmegriff>()> neu) { s.neueAufnahme = std::move(neu); }
    void wiedergabeSetzen(std::function<void(const std::shared_ptr<modell::aufnahmegriff> &)> spielen) { s.abspielen = std::move(spielen); }
    speicherlauf &speicherung() { return speicherer; }

    // The keys. A comment key's press returns true when it placed a point (and started its recording).
    bool druecken(basis::linkeTaste taste, const modell::spaltenansicht &v, long long x, long long y);
    void loslassen(basis::linkeTaste taste);
    void wiedergeben(const modell::spaltenansicht &v, long long x, long long y); // w: plays, or stops its point playing
    void wiedergabeAnhalten();                                            // Escape
    // The length limit of the recordings placed from now on, in buffers of 1,024 frames (two
    // minutes unless a test shortens it).
    void aufnahmegrenzeSetzen(int puffer) { grenzePuffer = puffer; }
    void entfernen(const modell::spaltenansicht &v, long long x, long long y);   // e
    bool punktAn(const modell::spaltenansicht &v, long long x, long long y) const; // a point there that w and e would act on
    // Undo and redo of a change of the work (a point placed or removed). A key held meanwhile
    // has its recording ended first.
    void rueckgaengig();
    void wiederholen();
    // Another key or the wheel came while this comment key is held: its press was part of a
    // shortcut, not a comment. The point it placed goes with its recording, as if never placed:
    // nothing of it reaches the journal, a page or the undo history; until the key's release its
    // repeated presses place nothing either.
    void kuerzel(basis::linkeTaste taste);
    // s: in the background, the points of this moment. A page another session wrote, or one that
    // holds photos or points this session lacks, is not replaced: with `fragen` the window asks
    // (seiteVergeben), else the session's page gets a name of its own.
    void speichern(bool fragen = true);
    void seiteVergebenBeantwortet(vergebenantwort a, const QString &neuerPfad);
    // v, „Zum Verschicken speichern…“: the page to send, in the background, with the points of this
    // moment, to `ziel` (the window asks, proposing versandvorschlag()). The session's own page
    // and what is unsaved stay as they are.
    void zumVerschickenSpeichern(const QString &ziel);
    QString versandvorschlag();
    // „Speichern unter…“: the page goes to `pfad` (with „.html“ added when its name has no such
    // ending), now and with every s after, as an editor goes on after „Speichern unter“. The
    // question before replacing a page that holds more stays; so does the offer of another
    // folder when this one takes no page.
    void speichernUnter(const QString &pfad);
    // What the save dialog proposes: the page chosen last, else a name after the first picture's
    // folder (vorgeschlagenerSeitenname) in the folder where s would write.
    QString vorgeschlagenerPfad();
    QString seitenpfad() { return zielpfad(); } // where the next s writes
    QString titel() const;                      // the window's title, with Qt's mark for unsaved work

    // Pictures and pages added behind the last photo, in this order, as further words of the start
    // would be: opened in the background; their photos and points come with fotosHinzugefuegt and
    // reach the recovery journal; a file that cannot be opened gets the start's message, the rest
    // is added.
    void hinzufuegen(const QStringList &pfade);
    // Files dropped onto the window: the local files are added; a folder or an address that is no
    // local file gets a message, and the rest is added.
    void ablegen(const QList<QUrl> &urls);
    bool laedt() const { return oeffner.laeuft(); }
    // The window lost the keyboard: a held key's release will never come, its recording ends.
    void tastaturVerloren();
    // A key reached the window: a desktop session that ended without a question went on after all.
    void tasteKam() { sitzungsendeOhneFrage = false; }

    void probeaufnahme(); // the test recording of the start, on a thread of the station
    void pruefsummeGelesen(int foto, quint64 summe); // of photo k's file, read after opening
    void ordnerGewaehlt(const QString &ordner);      // where the page goes from now on
    // A failure the user can act on, found outside the session (a photo that cannot be drawn):
    // it reaches the window as the notice; its line on stderr is written where it was found.
    void stoerungZeigen(const QString &text);

    // The points differ from the last page written (or, without one, from the start), or that
    // page is no longer as written (another window replaced it, the user deleted it).
    bool ungespeichert() const;

    // The window is asked to close. A held key is released first.
    schliessweg schliessen();
    // The close question's answer; true when the window closes now.
    bool schliessfrageBeantwortet(schliessantwort a);

    // The desktop session ends; `fragenErlaubt` when its manager allows a question.
    sitzungsendeweg sitzungEndet(bool fragenErlaubt);
    // The answer to the question at the session's end; true when the session may end. A save is
    // waited for here, on the calling thread: the session manager waits for the answer.
    bool sitzungsendeBeantwortet(schliessantwort a);

Q_SIGNALS:
    void hinweis(const QString &text, quint64 punkt); // a short notice about a point (~0: none)
    void meldung(meldungsart art, const QString &text);
    void ordnerAnbieten(const QString &text); // a page the folder would not take: offer another
    // Ask before replacing a page another session wrote, or one that holds what this one lacks.
    void seiteVergeben(const QString &text, const QString &neuerPfad);
    void neuZeichnen();                       // the points changed without a key of the window
    void fotosHinzugefuegt(int erstes);       // photos erstes … end are new: the window lays them out
    void titelGeaendert();                    // the page's name, or whether work is unsaved, changed
    void beschaeftigt(bool ja);               // a save starts, or the last one has ended
    void wiederZeigen();                      // closed during a save that failed: the window comes back

private:
    // The recording of a point a page or a journal brought along.
    std::shared_ptr<modell::aufnahmegriff> quellgriff(const erhalt::journalpunkt &p);
    void aufnahmeGemeldet(const std::shared_ptr<ton::aufnahme> &a, ton::aufnahme::stufe st);
    void schrittGetan(const std::optional<modell::aenderung> &a); // an undo or redo: the journal follows
    void gespeichert(const speicherende &e);
    void verschickt(const speicherende &e);
    void meldungNachSpeichern(const speicherende &e);
    QString zielpfad();
    void speichernStarten(seitenschutz schutz);
    int nummerVon(const std::shared_ptr<ton::aufnahme> &a) const;
    bool seiteVerloren() const; // the page written last is not as written any more
    void abspielen(std::shared_ptr<const ton::klang> ton);
    void geoeffnet(startquellen q);

    modell::sitzung s;
    QString konverter;
    ton::abspieler spieler;
    speicherlauf speicherer;
    speicherlauf versender{konverter, fotoform::zumVerschicken}; // the pages to send, beside the session's
    QString arbeitsordner;     // the working folder as last seen: it may be deleted meanwhile
    QString gewaehlterOrdner;  // where the user chose to save instead; empty: the working folder
    QString seitenname = QStringLiteral("feedback.html"); // another when another session's page had the name
    erhalt::journalquelle eigeneSeite; // the page this session wrote last, as written
    std::unique_ptr<QEventLoopLocker> programmHalten; // while a save runs, closing does not end the program
    bool schliessenNachSpeichern = false; // closed during a save: the program ends once it is written
    std::unique_ptr<erhalt::sitzungsjournal> journal;
    quint64 gespeicherterStand = 0; // s.p.stand() of the last page written, or of the start
    quint64 angeforderterStand = 0; // of the last save asked for
    std::size_t gespeicherteFotos = 0;  // the photos in the last page written, or those of the start
    std::size_t angeforderteFotos = 0;  // of the last save asked for
    nachladen oeffner;
    bool verworfen = false;         // the user discarded the work: closing asks no more
    // The desktop session ends and its manager allows no question: the window closes without one,
    // the journal keeping the work. A key afterwards means the session went on after all.
    bool sitzungsendeOhneFrage = false;
    modell::verlauf geschichte; // what undo and redo act on
    std::array<bool, 3> alsKuerzel{}; // by linkeTaste: held for a shortcut until its release
    std::array<bool, 3> gehalten{};   // by linkeTaste: pressed and not yet released
    int grenzePuffer = ton::aufnahme::einstellungen{}.grenze;
    qint64 grenzeMs() const; // of grenzePuffer: what the recording's display and notice name
    void anzeigeErneuern(); // while a key records: elapsed time and level, ten times a second
    QTimer anzeigeuhr;
    QElapsedTimer seitDruck;
    QTimer spielende; // while a recording plays: notices its end, to draw the point settled again
    tonwiedergabe wiedergabe{[this](std::shared_ptr<const ton::klang> ton) { abspielen(std::move(ton)); }};
    // Owns every recording thread of the session; destroyed first, it stops and joins them.
    ton::aufnahmestelle aufnahmen;
};

} // namespace ablauf
