#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

struct fotoliste;

// The photos resampled to the current display width, made in the background.
// Only the copies for the current width are kept; until a photo's copy for a new width has
// arrived, the old one stands in, quickly scaled. Memory stays bounded by the photos at display size.
class bildspeicher : public QObject
{
    Q_OBJECT
public:
    explicit bildspeicher(const fotoliste &f, QObject *parent = nullptr);
    ~bildspeicher() override; // stops the queue and waits for the jobs in flight

    // Asks for every photo at the layout of `f` (its anzeigebreit and anzeigehoch), the photos
    // in `zuerst` ahead of the rest. Copies already at that size are kept.
    void anfordern(const std::vector<int> &zuerst);

    // Resamples the given photos at once on the pool and waits: the first frame shows them sharp.
    void sofort(const std::vector<int> &fotos);

    // What to draw for photo k at its current display size: the exact copy, a stand-in scaled
    // from an older copy, or a null image when there is none yet.
    QImage bild(int k);
    bool scharf(int k) const;
    bool alleScharf() const;

Q_SIGNALS:
    void angekommen(int k);

private:
    struct auftrag
    {
        int k;
        QSize groesse;
    };
    void ablegen(int k, QSize groesse, const QImage &bild);
    void arbeiten();
    void unvollstaendigMelden(int k);

    const fotoliste &f;
    std::vector<QImage> bilder;   // GUI thread only
    std::vector<bool> genau;      // the copy has the current display size
    std::vector<std::atomic<bool>> gewarnt; // a truncated file is told once on stderr
    QThreadPool pool;

    mutable std::mutex sperre;    // guards the queue below
    std::deque<auftrag> warteschlange;
    std::vector<QSize> inArbeit;  // what each photo is being resampled to right now
    int laufend = 0;
    bool beenden = false;
};
