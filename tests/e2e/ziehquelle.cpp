// A drag source for the tests under X: a small window at the given place that starts a drag of
// the given files and addresses when the mouse is pressed on it, as a file manager does. A word
// with „://“ is an address as it is, any other a local file. Ends a little after the drop.
//   ziehquelle X Y DATEI_ODER_ADRESSE…
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class quelle : public QWidget
{
public:
    explicit quelle(QList<QUrl> urls) : urls(std::move(urls)) { setWindowTitle(QStringLiteral("Ziehquelle")); }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *daten = new QMimeData;
        daten->setUrls(urls);
        drag->setMimeData(daten);
        const Qt::DropAction a = drag->exec(Qt::CopyAction | Qt::LinkAction);
        std::printf("%s\n", a == Qt::IgnoreAction ? "abgelehnt" : "abgelegt");
        std::fflush(stdout);
        // Under X the drag ends at the drop, before the target has asked for the data: the
        // source must go on answering for a while, as a file manager does.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> urls;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList woerter = app.arguments().mid(1);
    if (woerter.size() < 3)
        return 2;
    QList<QUrl> urls;
    for (const QString &w : woerter.mid(2))
        urls << (w.contains(QStringLiteral("://")) ? QUrl(w) : QUrl::fromLocalFile(w));
    quelle q(urls);
    q.setGeometry(woerter[0].toInt(), woerter[1].toInt(), 100, 100);
    q.show();
    std::printf("bereit\n");
    std::fflush(stdout);
    return app.exec();
}
