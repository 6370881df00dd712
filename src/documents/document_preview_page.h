#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <QCoro/QCoroTask>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QStackedWidget;

namespace torvana {

class TextLabel;

// A full-screen preview of PDF bytes, rendered from memory, with printing and sharing.
// Wide windows put print and share into the bar above the pages; narrow ones put them
// into the bottom bar, or into the app bar when the caller gives an action of its own.
class DocumentPreviewPage : public QWidget
{
    Q_OBJECT

public:
    DocumentPreviewPage(const QString &title, const QByteArray &bytes, const QString &subtitle = QString(),
                        QWidget *action = nullptr, QWidget *parent = nullptr);
    ~DocumentPreviewPage() override;

    QString title() const { return m_title; }
    // The name the PDF is shared under: the safe title ending in ".pdf".
    QString fileName() const;
    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }
    bool isDesktopLayout() const { return m_desktop; }

    // Asks for a printer and prints every page; failures become a snack.
    QCoro::Task<void> print();
    // Linux has no share service: the PDF is saved where the user picks in a file dialog.
    QCoro::Task<void> share();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void showDocumentState();

    QString m_title;
    QString m_subtitle;
    QByteArray m_bytes;
    QPointer<QWidget> m_action;
    QBuffer *m_buffer;
    QPdfDocument *m_document;
    QPdfView *m_view = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
    bool m_desktop = false;
    bool m_built = false;
};

// Prints every page of the PDF bytes on the printer at the page's own size, from corner to
// corner, rendered at the printer's resolution (at most 600 dpi). Throws a StateError when
// the bytes are no readable PDF or the printer cannot start.
void printPdfBytes(const QByteArray &bytes, QPrinter &printer);

// The pixel size a PDF page of the given size in points is rendered at for a printer of
// the given resolution, which counts up to 600 dpi.
QSize printImageSize(const QSizeF &points, int printerDpi);

// Pushes a preview of the bytes and completes once it has been closed.
QCoro::Task<void> previewPdfBytes(QWidget *context, QByteArray bytes, QString title);

// Shows a preview of the bytes over everything in the context's window, an open dialog
// too, with a "Schließen" button keyed closeKey. Pushing a page would put it beneath the
// dialog.
void showPdfPreviewAbove(QWidget *context, const QByteArray &bytes, const QString &title,
                         const QString &subtitle, const QString &closeKey);

} // namespace torvana
