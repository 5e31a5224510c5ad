#pragma once

#include "bild/bildplan.h"
#include "modell/foto.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace bild {

// What the store needs of one photo, handed over by value: where its bytes are and how they were.
// A page's photo is decoded from its stored bytes; its file is neither read nor checked.
struct bildquelle
{
    QString datei;
    modell::dateistand stand;
    QString lader;
    QSize pixel;
    modell::fotobytes bytes; // empty: the bytes are in the file
    int blatt = -1;  // a document's page: drawn from the document, whose checksum nobody needs

    static bildquelle von(const modell::foto &f)
    {
        return {.datei = f.datei, .stand = f.stand, .lader = f.lader, .pixel = f.pixel, .bytes = f.bytes, .blatt = f.blatt};
    }
    // How messages name it: the file, and of a document the page too.
    QString name() const;
};

// The photos as the window draws them, made in the background at device pixels. Every photo gets a
// small preview, drawn scaled until its sharp copy arrives; sharp copies are kept for the photos in
// view and a margin around them, within a fixed budget of memory whatever the number of photos.
// A photo much taller than the window gets its sharp copy only for the rows near the view.
// The workers get everything they need by value and never see the window's photo list.
class bildspeicher : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 standardBudget = qint64(192) << 20;

    explicit bildspeicher(std::vector<bildquelle> quellen, qint64 budget = standardBudget, QObject *parent = nullptr);
    ~bildspeicher() override; // stops the jobs in flight and waits for them

    // Photos added behind the others (pictures dropped onto the window): they get their copies
    // with the next anzeigen, like every photo out of view.
    void hinzufuegen(std::vector<bildquelle> neu);

    // A new layout, scroll offset, window height or pixel ratio: plans the work again. Cheap enough
    // for every scroll step; the photos in view come first, then the previews near the view.
    void anzeigen(const bildansicht &a);

    // Before the first frame: resamples the photos in view, except those whose decoding would take
    // long (a placeholder stands in until they arrive), and the previews just out of view; bereit
    // follows once they have all come home. Nothing else starts until the next anzeigen: the
    // first frame has the processor to itself.
    void sofort(const bildansicht &a, double hoechstensMegapixel = 40);
    bool istBereit() const { return vorbereitet; } // what sofort began has come home

    struct darstellung
    {
        QImage scharf;        // device pixels, its ratio set: rows scharfVon… of the photo at scharfGroesse
        int scharfVon = 0;
        QSize scharfGroesse;  // the device size it was made for
        QImage vorschau;      // the whole photo, small
    };
    const darstellung &bild(int k) const { return z[std::size_t(k)].d; }

    // The device size of a photo shown breite × hoehe logical pixels.
    static QSize geraetegroesse(int breite, int hoehe, qreal dpr);
    static QSize vorschaugroesse(QSize pixel);

    bool scharf(int k) const; // a copy at the current device size covers the photo's rows in view
    bool sichtbareScharf() const;
    bool ruhig() const;       // nothing waiting, nothing in flight, and no pause in scrolling awaited
    qint64 scharfBytes() const;
    int anzahl() const { return int(quellen.size()); }

Q_SIGNALS:
    void angekommen(int k);
    void bereit(); // once, when what sofort began has come home
    // The checksum of photo k's file, once it has been read whole after opening.
    void gelesen(int k, quint64 pruefsumme);
    // Photo k cannot be drawn (whole): its file changed, is unreadable or incomplete. The sentence
    // names the file; its line on stderr is written already.
    void gescheitert(int k, const QString &text);

private:
    struct auftrag
    {
        int k = -1;
        bildquelle quelle;
        QSize groesse;         // sharp copy of rows von…bis−1 at this device size; empty: none
        int von = 0;
        int bis = 0;
        QSize vorschau;        // preview at this size; empty: none
        bool pruefen = false;  // read the whole file for its checksum first
        std::optional<quint64> summe; // the checksum, once known
        std::shared_ptr<std::atomic<bool>> abbruch;
    };
    struct fertig
    {
        int k = -1;
        QSize groesse;
        int von = 0;
        QImage scharf;
        QImage vorschau;
        std::optional<quint64> pruefsumme;
        QString fehler;
        bool veraendert = false;
        bool abgebrochen = false;
        bool unvollstaendig = false;
    };
    struct zustand
    {
        darstellung d;
        std::optional<quint64> pruefsumme;
        bool aufgegeben = false;   // the file changed or cannot be decoded: nothing more is tried
        bool gewarnt = false;      // a truncated file is told once
        std::shared_ptr<std::atomic<bool>> laeuft; // the job in flight, by its stop switch
        QSize laeuftGroesse;
        int laeuftVon = 0;
        int laeuftBis = 0;
        bool laeuftVorschau = false;
    };
    static fertig ausfuehren(const auftrag &a);
    void planen();
    void starten();
    void ablegen(fertig r);
    void vormerken(const auftrag &a); // a job is in flight
    bool uebernehmen(fertig r); // true when there is something new to draw
    void ansichtSetzen(const bildansicht &a);
    void angehalten();
    bildlage lage() const { return {ansicht, oben, richtung}; }
    planfoto planstand(int k) const; // what planen sees of photo k
    bool brauchtPruefsumme(int k) const; // its checksum still to be read from its own file
    bildband gewuenscht(int k, long long rand) const;
    bool deckt(int k, const bildband &b) const;
    long long abstand(int k) const;

    std::vector<bildquelle> quellen;
    std::vector<zustand> z;
    bildansicht ansicht;
    std::vector<long long> oben; // logical top of each photo in the current view
    std::deque<auftrag> warteschlange;
    int laufend = 0;
    int richtung = 1;            // +1: scrolling down the column, −1: up
    qint64 budget;
    QTimer stillstand;           // fires when scrolling has paused
    bool vorbereitet = false;
    bool angezeigt = false; // anzeigen has been called: the first frame is out
    QThreadPool pool;
};

} // namespace bild
