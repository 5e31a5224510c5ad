/*
 * Builds the two file dialogs, one for opening pictures and one for choosing where a page is
 * saved. Both are heap-allocated, opened without blocking and delete themselves on close, so the
 * chosen paths reach the caller through a callback held by the dialog's own connection.
 */
#include "fenster/dateidialoge.h"

#include "ablauf/ablage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace fenster {

QFileDialog *bilderWaehlen(QWidget *eltern, const QString &startordner, std::function<void(const QStringList &)> gewaehlt)
{
    // An empty start folder is allowed and means the user's pictures folder.
    const QString ordner = startordner.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : startordner;
    auto *d = new QFileDialog(eltern, QStringLiteral("Bilder öffnen"), ordner);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::ExistingFiles);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setNameFilters(ablauf::oeffnenFilter());
    QObject::connect(d, &QFileDialog::filesSelected, d, [gewaehlt = std::move(gewaehlt)](const QStringList &dateien) {
        if (!dateien.isEmpty())
            gewaehlt(dateien);
    });
    d->open();
    return d;
}

QFileDialog *speicherortWaehlen(QWidget *eltern, const QString &vorschlag, std::function<void(const QString &)> gewaehlt,
                                const QString &titel)
{
    auto *d = new QFileDialog(eltern, titel);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet.
    d->setFileMode(QFileDialog::AnyFile);
    d->setNameFilter(ablauf::speichernFilter());
    d->setDefaultSuffix(QString::fromUtf16(ablauf::seitenendung));
    // Folder and name apart: the Windows dialog takes the folder from the directory alone.
    const QFileInfo ziel(vorschlag);
    // "/a/b/feedback.html" gives the folder "/a/b" and the name "feedback.html"; a relative
    // suggestion is resolved against the current directory.
    d->setDirectory(ziel.absolutePath());
    d->selectFile(ziel.fileName());
    QObject::connect(d, &QFileDialog::fileSelected, d, [gewaehlt = std::move(gewaehlt)](const QString &datei) {
        if (!datei.isEmpty())
            gewaehlt(datei);
    });
    d->open();
    return d;
}

} // namespace fenster
