#include "bild/bildspeicher.h"

#include "basis/meldung.h"
#include "basis/plattform.h"

#include "bild/bildbibliothek.h"
#include "modell/fotoliste.h"

#include <QtConcurrent/QtConcurrentMap>

bildspeicher::bildspeicher(const fotoliste &f, QObject *parent)
    : QObject(parent), f(f), bilder(f.foto.size()), genau(f.foto.size(), false), gewarnt(f.foto.size()),
      inArbeit(f.foto.size())
{
    // Decoding is single-threaded per picture; one picture per core is the fastest split.
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

bildspeicher::~bildspeicher()
{
    {
        std::lock_guard lock(sperre);
        beenden = true;
        warteschlange.clear();
    }
    pool.waitForDone();
}

void bildspeicher::anfordern(const std::vector<int> &zuerst)
{
    std::vector<bool> vorn(f.foto.size(), false);
    std::deque<auftrag> neu;
    std::lock_guard lock(sperre);
    auto hinzu = [&](int k) {
        const QSize groesse(f.foto[size_t(k)].anzeigebreit, f.foto[size_t(k)].anzeigehoch);
        genau[size_t(k)] = genau[size_t(k)] && bilder[size_t(k)].size() == groesse; // a stand-in is never exact
        if (!genau[size_t(k)] && !groesse.isEmpty() && inArbeit[size_t(k)] != groesse)
            neu.push_back({k, groesse});
    };
    for (int k : zuerst)
        if (k >= 0 && size_t(k) < f.foto.size() && !vorn[size_t(k)]) {
            vorn[size_t(k)] = true;
            hinzu(k);
        }
    for (size_t k = 0; k < f.foto.size(); ++k)
        if (!vorn[k])
            hinzu(int(k));
    warteschlange = std::move(neu);
    const int gebraucht = std::min<int>(int(warteschlange.size()), pool.maxThreadCount()) - laufend;
    for (int i = 0; i < gebraucht; ++i) {
        ++laufend;
        pool.start([this] { arbeiten(); });
    }
}

void bildspeicher::arbeiten()
{
    // Resampling must never take the processor from the window: the workers run at a lower priority.
    static thread_local const bool gesenkt = plattform::fadenprioritaetSenken();
    Q_UNUSED(gesenkt);
    for (;;) {
        auftrag a;
        QByteArray bytes;
        {
            std::lock_guard lock(sperre);
            if (beenden || warteschlange.empty()) {
                --laufend;
                return;
            }
            a = warteschlange.front();
            warteschlange.pop_front();
            inArbeit[size_t(a.k)] = a.groesse;
            bytes = f.foto[size_t(a.k)].bytes; // shared, not copied
        }
        bildbibliothek::ergebnis e = bildbibliothek::skalieren(bytes, a.groesse.width(), a.groesse.height());
        if (e.bild.isNull())
            fehlerMelden(f.foto[size_t(a.k)].datei + QStringLiteral(": ") + e.fehler);
        else if (e.unvollstaendig)
            unvollstaendigMelden(a.k);
        QMetaObject::invokeMethod(this, [this, a, bild = std::move(e.bild)] { ablegen(a.k, a.groesse, bild); },
                                  Qt::QueuedConnection);
    }
}

void bildspeicher::ablegen(int k, QSize groesse, const QImage &bild)
{
    {
        std::lock_guard lock(sperre);
        if (inArbeit[size_t(k)] == groesse)
            inArbeit[size_t(k)] = QSize();
    }
    const QSize jetzt(f.foto[size_t(k)].anzeigebreit, f.foto[size_t(k)].anzeigehoch);
    if (bild.isNull() || groesse != jetzt)
        return; // made for a width that is gone
    bilder[size_t(k)] = bild;
    genau[size_t(k)] = bild.size() == groesse;
    Q_EMIT angekommen(k);
}

void bildspeicher::sofort(const std::vector<int> &fotos)
{
    struct stueck { int k; QSize groesse; QImage bild; };
    QList<stueck> liste;
    for (int k : fotos)
        liste.push_back({k, QSize(f.foto[size_t(k)].anzeigebreit, f.foto[size_t(k)].anzeigehoch), {}});
    QtConcurrent::blockingMap(&pool, liste, [this](stueck &s) {
        bildbibliothek::ergebnis e = bildbibliothek::skalieren(f.foto[size_t(s.k)].bytes, s.groesse.width(), s.groesse.height());
        if (e.unvollstaendig)
            unvollstaendigMelden(s.k);
        s.bild = std::move(e.bild);
    });
    for (const stueck &s : liste)
        if (!s.bild.isNull()) {
            bilder[size_t(s.k)] = s.bild;
            genau[size_t(s.k)] = true;
        }
}

QImage bildspeicher::bild(int k)
{
    QImage &b = bilder[size_t(k)];
    const QSize groesse(f.foto[size_t(k)].anzeigebreit, f.foto[size_t(k)].anzeigehoch);
    if (!b.isNull() && b.size() != groesse && !groesse.isEmpty()) {
        // The stand-in: scaled once, so that later paints cost nothing; the old copy is dropped.
        b = b.scaled(groesse, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        genau[size_t(k)] = false;
    }
    return b;
}

void bildspeicher::unvollstaendigMelden(int k)
{
    if (!gewarnt[size_t(k)].exchange(true))
        fehlerMelden(f.foto[size_t(k)].datei
                     + QStringLiteral(": Das Bild ist unvollständig; gezeigt wird, was sich lesen lässt."));
}

bool bildspeicher::scharf(int k) const
{
    return genau[size_t(k)];
}

bool bildspeicher::alleScharf() const
{
    return std::all_of(genau.begin(), genau.end(), [](bool g) { return g; });
}
