#pragma once

#include "basis/ergebnis.h"
#include "seite/seite.h"

#include <QByteArray>
#include <QThreadPool>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace seite {

// The photos' data URLs made ahead of the page writer: threads of its own pool read each photo
// back, check it and encode it in page order, while the writer writes what is already there, so
// that reading, checksum, Base64 and writing overlap. What is made ahead is held in at most
// `vorrat` bytes of finished text, whatever the photos' sizes; only the photo the writer is at
// may go past that, by a few pieces. Its owner ends it: what still runs stops at its next piece, and
// the pool's threads are joined.
class fotovorlauf
{
public:
    fotovorlauf(const std::vector<seitenfoto> &fotos, int faeden, qsizetype vorrat = 16 << 20);
    ~fotovorlauf();
    fotovorlauf(const fotovorlauf &) = delete;
    fotovorlauf &operator=(const fotovorlauf &) = delete;

    // Hands photo `nummer`'s data URL to `schreiben` as its pieces come, as fotodatenSchreiben
    // does; the writer takes the photos in page order, each once.
    basis::ergebnis<void> schreiben(std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben);

    // Threads for a save on this machine: one core stays the writer's.
    static int faedenFuerSpeichern();

private:
    // One photo's text on its way from its thread to the writer.
    struct foto
    {
        std::deque<QByteArray> stuecke;
        qsizetype gehalten = 0;  // bytes in stuecke
        bool fertig = false;     // its thread has handed over everything
        basis::ergebnis<void> befund{}; // once fertig
    };
    void vorbereiten(std::size_t nummer);
    bool abgeben(std::size_t nummer, QByteArray &stueck, bool zuletzt);
    QByteArray leeresStueck();

    const std::vector<seitenfoto> &fotos;
    const qsizetype vorrat;
    std::vector<std::size_t> pngRang; // of each photo made a PNG, among those

    std::mutex m; // guards everything below
    std::condition_variable fuerSchreiber; // a piece or a photo's end has come
    std::condition_variable fuerFaeden;    // room has come, or a turn, or the end
    std::vector<foto> vorbereitet;
    std::vector<QByteArray> frei; // pieces the writer is done with, for the threads to fill again
    qsizetype gehalten = 0;       // bytes in all photos' pieces
    std::size_t aktuell = 0;      // the photo the writer is at
    // A PNG is made of one photo at a time, in page order: its decoded pixels are large.
    std::size_t pngDran = 0;
    bool beendet = false;

    QThreadPool pool; // last: its destructor waits for the work above
};

} // namespace seite
