#include "start/arbeitsstart.h"

#include "ablauf/startquellen.h"
#include "basis/meldung.h"
#include "erhalt/wiederherstellung.h"
#include "fenster/anleitungsfenster.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/dialoge.h"
#include "fenster/leinwand.h"
#include "start/endeanfrage.h"
#include "ton/audiosystem.h"

#include <QApplication>
#include <QDir>
#include <QEventLoopLocker>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace start {

namespace {

// The start of the working window, step by step inside the event loop: the files are opened on
// Qt's pool and each step goes on when their work has come home, a message goes on when it is
// closed. A signal ends the loop at any step, as closing does.
class arbeitsstart : public QObject
{
public:
    arbeitsstart(QStringList bilder, QString konverter, std::function<QString(const QString &)> anzeigename,
                 wiederherstellungsangebot wieder, bool ausAnleitung)
        : bilder(std::move(bilder)), konverter(std::move(konverter)), anzeigename(std::move(anzeigename)),
          wieder(std::move(wieder)), ausAnleitung(ausAnleitung)
    {
    }

    void beginnen()
    {
        if (wieder.journale.empty()) {
            woerterOeffnen();
            return;
        }
        erhalt::wiederherstellen(std::move(wieder.inhalte)).then(this, [this](erhalt::wiederherstellung w) {
            for (std::size_t i = 0; i < wieder.journale.size() && i < w.reste.size(); ++i)
                wieder.journale[i].rest = std::move(w.reste[i]);
            fotos = std::move(w.fotos);
            beginn = std::move(w.beginn);
            enthalten = std::move(w.enthalten);
            beginn.alte = std::move(wieder.journale);
            melden(w.meldung, &arbeitsstart::woerterOeffnen);
        });
    }

    // After the event loop: the window goes, every recording thread of it joined, then PortAudio.
    int beenden(int status)
    {
        fenster.reset();
        if (audio && !audio->beenden(std::chrono::seconds(2))) {
            // A sound server that never answers holds PortAudio's initialising for minutes, and
            // nothing can interrupt it; all else has ended. Static destructors would pull the
            // library from under that thread, so the process ends without them.
            basis::fehlerMelden(QStringLiteral("Das Audiosystem antwortet nicht; Klangmal endet, ohne darauf zu warten."));
            std::fflush(nullptr);
            std::_Exit(status);
        }
        return status;
    }

    bool anleitungZeigen = false; // nothing opened and no picture named: the instruction window instead

private:
    // Pictures and pages alike: each word opens as what its content is, in order after the
    // photos restored; a file restored already opens once.
    void woerterOeffnen()
    {
        if (fotos.foto.empty()) {
            uebrigeOeffnen(bilder);
            return;
        }
        enthalten.insert(enthalten.end(), beginn.quellen.begin(), beginn.quellen.end());
        erhalt::sitzungsbeginn punkte; // the points alone: the journals and their locks stay here
        punkte.quellpunkte = beginn.quellpunkte;
        punkte.aufnahmen = beginn.aufnahmen;
        QtConcurrent::run([woerter = bilder, quellen = std::move(enthalten), da = fotos, b = std::move(punkte)] {
            return ablauf::ohneWiederhergestellte(woerter, quellen, da, b);
        }).then(this, [this](const QStringList &uebrig) { uebrigeOeffnen(uebrig); });
    }

    void uebrigeOeffnen(const QStringList &woerter)
    {
        ablauf::quellenOeffnen(woerter).then(this, [this](ablauf::startquellen woerter) {
            if (anzeigename) {
                for (modell::fotoliste::unbrauchbar &u : woerter.fehler)
                    u.datei = anzeigename(u.datei);
            }
            const QString text = ablauf::startmeldung(woerter, fotos.foto.empty() && woerter.fotos.foto.empty());
            ablauf::anfuegen(fotos, beginn, std::move(woerter));
            melden(text, &arbeitsstart::fensterOeffnen);
        });
    }

    void fensterOeffnen()
    {
        if (fotos.foto.empty()) {
            // Nothing of the journals could be opened: the message named why, and they stay for a
            // start that finds their photos again.
            for (erhalt::verwaistesjournal &j : beginn.alte) {
                if (!j.rest.isEmpty())
                    erhalt::altesJournalErsetzen(j);
                j.sperre.reset();
            }
            beginn.alte.clear();
            anleitungZeigen = bilder.isEmpty() || ausAnleitung;
            QCoreApplication::exit(anleitungZeigen ? 0 : 2);
            return;
        }
        audio.emplace(); // for the program's life, from this thread
        fenster = std::make_unique<fenster::arbeitsfenster>(std::move(fotos), konverter, QGuiApplication::primaryScreen()->geometry().size(),
                                                   std::move(beginn));
        // The test recording and the width watcher wait for the first frame: the window never
        // waits for them. From then on closing the window ends the program.
        connect(&fenster->flaeche(), &fenster::leinwand::erstesBild, fenster.get(), [this] {
            fenster->ablauf().probeaufnahme();
            fenster->waechterStarten();
            halten.reset();
        }, Qt::SingleShotConnection);
        fenster->zeigenWennBereit();
    }

    // A start message: on stderr and in a box; the start goes on once the box is closed.
    void melden(const QString &text, void (arbeitsstart::*weiter)())
    {
        if (text.isEmpty()) {
            (this->*weiter)();
            return;
        }
        basis::fehlerMelden(text);
        QMessageBox *box = fenster::meldungOeffnen(ablauf::meldungsart::warnung, text, nullptr);
        connect(box, &QDialog::finished, this, weiter, Qt::QueuedConnection);
    }

    const QStringList bilder;
    const QString konverter;
    const std::function<QString(const QString &)> anzeigename;
    wiederherstellungsangebot wieder;
    const bool ausAnleitung;
    modell::fotoliste fotos;
    erhalt::sitzungsbeginn beginn;
    std::vector<erhalt::journalquelle> enthalten; // what the restored session holds besides its sources
    // Until the window has shown its first frame, closing a message box does not end the program.
    std::optional<QEventLoopLocker> halten{std::in_place};
    std::optional<ton::audiosystem> audio;
    std::unique_ptr<fenster::arbeitsfenster> fenster;
};

} // namespace

int arbeitsfensterAusfuehren(QApplication &app, const endeanfrage &ende, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename,
                             wiederherstellungsangebot wieder, bool ausAnleitung)
{
    {
        arbeitsstart start(bilder, konverter, anzeigename, std::move(wieder), ausAnleitung);
        QTimer::singleShot(0, &start, &arbeitsstart::beginnen);
        const int status = app.exec();
        // A signal during a start message leaves the journals for the next start.
        if (!start.anleitungZeigen || ende.gestellt())
            return start.beenden(status);
    } // its hold on the event loop goes, now that no loop runs
    return anleitungAusfuehren(app, ende, konverter);
}

int anleitungAusfuehren(QApplication &app, const endeanfrage &ende, const QString &konverter)
{
    const fenster::anleitungsende a = fenster::anleitungsfensterAusfuehren(app);
    if (a.dateien.isEmpty() || ende.gestellt())
        return a.status;
    // Named as the system writes paths: a dialog or a drop gives them with forward slashes.
    return arbeitsfensterAusfuehren(app, ende, a.dateien, konverter, [](const QString &pfad) { return QDir::toNativeSeparators(pfad); },
                                    {}, true);
}

} // namespace start
