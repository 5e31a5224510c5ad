/*
 * Builds the message boxes and the choosers for a folder and for a program, in two ways. Blocking
 * functions keep the dialog or its owner local and return once the user is done; the others
 * allocate it, let it delete itself on close and report through a callback. The questions read
 * clickedButton() and compare it with the button pointers kept from setup; no match counts as
 * cancelling or as no answer. ordnerAnbieten chains two dialogs: its box leads to the folder
 * chooser.
 */
#include "fenster/dialoge.h"

#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace fenster {

namespace {

// Common base of the notices, with one Ok button and an icon that follows `art`. Who frees the box
// is left to the caller, which either holds it in a unique_ptr or sets WA_DeleteOnClose.
QMessageBox *meldungsfenster(ablauf::meldungsart art, const QString &text, QWidget *eltern)
{
    QMessageBox::Icon symbol = QMessageBox::Information;
    switch (art) {
    case ablauf::meldungsart::hinweis:
        break;
    case ablauf::meldungsart::warnung:
        symbol = QMessageBox::Warning;
        break;
    case ablauf::meldungsart::fehler:
        symbol = QMessageBox::Critical;
        break;
    }
    auto *m = new QMessageBox(symbol, QStringLiteral("Klangmal"), text, QMessageBox::Ok, eltern);
    m->setTextFormat(Qt::PlainText);
    return m;
}

// `gewaehlt` receives the path of the folder, not of a file in it, and is not called when the user
// cancels.
void ordnerWaehlen(QWidget *eltern, const std::function<void(const QString &)> &gewaehlt)
{
    auto *d = new QFileDialog(eltern, QStringLiteral("Ordner für feedback.html wählen"), QDir::homePath());
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    d->setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    d->setLabelText(QFileDialog::FileName, QStringLiteral("Ordner:"));
    d->setLabelText(QFileDialog::Accept, QStringLiteral("Hier speichern"));
    d->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The capture copies the function: the parameter is a reference and may be gone by the time
    // the user accepts.
    QObject::connect(d, &QFileDialog::fileSelected, d, [gewaehlt](const QString &ordner) { gewaehlt(ordner); });
    d->open();
}

// The close question and which of its buttons means what.
struct schliessfrage
{
    QMessageBox *box;
    QAbstractButton *speichern;
    QAbstractButton *verwerfen;

    explicit schliessfrage(QWidget *eltern)
        : box(new QMessageBox(QMessageBox::Question, QStringLiteral("Klangmal"),
                              QStringLiteral("Ihre Kommentare sind noch nicht gespeichert. "
                                             "Vor dem Schließen als feedback.html speichern?"),
                              QMessageBox::NoButton, eltern))
    {
        box->setTextFormat(Qt::PlainText);
        auto *s = box->addButton(QStringLiteral("&Speichern"), QMessageBox::AcceptRole);
        speichern = s;
        verwerfen = box->addButton(QStringLiteral("&Verwerfen"), QMessageBox::DestructiveRole);
        QPushButton *abbrechen = box->addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole);
        box->setDefaultButton(s);
        box->setEscapeButton(abbrechen);
    }

    // Must be asked while the box still exists. Whatever is not one of the two stored buttons,
    // including no button at all, counts as abbrechen, so verwerfen is reported only for its own
    // button.
    ablauf::schliessantwort antwort() const
    {
        if (box->clickedButton() == speichern)
            return ablauf::schliessantwort::speichern;
        if (box->clickedButton() == verwerfen)
            return ablauf::schliessantwort::verwerfen;
        return ablauf::schliessantwort::abbrechen;
    }
};

} // namespace

QMessageBox *schliessenFragen(QWidget *eltern, std::function<void(ablauf::schliessantwort)> antwort)
{
    const schliessfrage f(eltern);
    f.box->setAttribute(Qt::WA_DeleteOnClose);
    // `f` is captured by value: it holds just three pointers, so the copy outlives this function
    // and still refers to the same box. Deletion on close is deferred, so the buttons can still be
    // compared here.
    QObject::connect(f.box, &QDialog::finished, f.box, [f, antwort = std::move(antwort)] { antwort(f.antwort()); });
    f.box->open();
    return f.box;
}

ablauf::schliessantwort schliessenFragenUndWarten(QWidget *eltern)
{
    const schliessfrage f(eltern);
    // This box must not delete itself on close: antwort() reads the clicked button after exec()
    // has returned, and the holder frees the box only once the return value is formed.
    const std::unique_ptr<QMessageBox> halter(f.box);
    f.box->exec();
    return f.antwort();
}

wiederherstellantwort wiederherstellenFragen(const QString &frage)
{
    QMessageBox m(QMessageBox::Question, QStringLiteral("Klangmal"), frage, QMessageBox::NoButton);
    m.setTextFormat(Qt::PlainText);
    QPushButton *wieder = m.addButton(QStringLiteral("&Wiederherstellen"), QMessageBox::AcceptRole);
    QPushButton *verwerfen = m.addButton(QStringLiteral("&Verwerfen"), QMessageBox::DestructiveRole);
    m.setDefaultButton(wieder);
    // No escape button: with neither a reject role nor a single button, the box has none.
    m.exec();
    if (m.clickedButton() == wieder)
        return wiederherstellantwort::wiederherstellen;
    if (m.clickedButton() == verwerfen)
        return wiederherstellantwort::verwerfen;
    return wiederherstellantwort::keine;
}

QString ersteinrichtungFragen(const QString &startordner)
{
    // Never shown: it only owns the dialog.
    QMainWindow besitzer;
    besitzer.hide();
    // The static call blocks until the user is done, so the local owner outlives the dialog. The
    // second filter admits a program under another name.
    return QFileDialog::getOpenFileName(
        &besitzer, QStringLiteral("Ersteinrichtung von Klangmal: Wo befindet sich ffmpeg.exe?"), startordner,
        QStringLiteral("ffmpeg.exe (ffmpeg.exe);;Alle Dateien (*.*)"));
}

void meldungZeigen(ablauf::meldungsart art, const QString &text, QWidget *eltern)
{
    // `eltern` may be null, and then no parent would delete the box; the holder frees it in either
    // case.
    const std::unique_ptr<QMessageBox> m(meldungsfenster(art, text, eltern));
    m->exec();
}

QMessageBox *meldungOeffnen(ablauf::meldungsart art, const QString &text, QWidget *eltern)
{
    QMessageBox *m = meldungsfenster(art, text, eltern);
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->open();
    return m;
}

QMessageBox *seiteVergebenFragen(const QString &text, QWidget *eltern, std::function<void(ablauf::vergebenantwort)> antwort)
{
    auto *m = new QMessageBox(QMessageBox::Question, QStringLiteral("Klangmal"), text, QMessageBox::NoButton, eltern);
    m->setTextFormat(Qt::PlainText);
    QPushButton *neu = m->addButton(QStringLiteral("&Neuer Name"), QMessageBox::AcceptRole);
    QPushButton *ersetzen = m->addButton(QStringLiteral("&Ersetzen"), QMessageBox::DestructiveRole);
    QPushButton *abbrechen = m->addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole);
    m->setDefaultButton(neu);
    m->setEscapeButton(abbrechen);
    m->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m, &QDialog::finished, m, [m, neu, ersetzen, antwort = std::move(antwort)] {
        // Closing without one of the first two buttons ends as abbrechen, so ersetzen is reported
        // only when its own button was chosen.
        antwort(m->clickedButton() == neu        ? ablauf::vergebenantwort::neuerName
                : m->clickedButton() == ersetzen ? ablauf::vergebenantwort::ersetzen
                                                 : ablauf::vergebenantwort::abbrechen);
    });
    m->open();
    return m;
}

QMessageBox *ordnerAnbieten(const QString &text, QWidget *eltern, std::function<void(const QString &)> gewaehlt)
{
    QMessageBox *m = meldungsfenster(
        ablauf::meldungsart::warnung, text + QStringLiteral("\n\nSie können die Seite in einem anderen Ordner speichern."), eltern);
    // meldungsfenster gave the box an Ok button; clearing it leaves only the two added below.
    m->setStandardButtons(QMessageBox::NoButton);
    QPushButton *waehlen = m->addButton(QStringLiteral("Anderen Ordner wählen …"), QMessageBox::AcceptRole);
    m->addButton(QStringLiteral("Nicht speichern"), QMessageBox::RejectRole);
    m->setDefaultButton(waehlen);
    m->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m, &QDialog::finished, m, [m, waehlen, eltern, gewaehlt = std::move(gewaehlt)] {
        // The folder chooser gets `eltern` as its parent, not the box, which is about to be
        // deleted and would take the chooser with it.
        if (m->clickedButton() == waehlen)
            ordnerWaehlen(eltern, gewaehlt);
    });
    m->open();
    return m;
}

} // namespace fenster
